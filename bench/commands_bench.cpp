// The import commands on their long paths: a delimited file of measurements through the
// Import Data dialog (accepted headlessly), one source per row, and OpenFile of a batch of
// exchange files through the reader. The delimited import is also measured in its three
// parts: the shell's row copy, the session's addition of every row, and the save.
// Everything runs in a temporary folder of its own under the headless toolkit, with the
// program's headless windows; every iteration starts from a new, empty rating.
//
// Figures (RelWithDebInfo, medians of 3, a shared machine; wall time):
//   BM_ImportDelimitedFile/250, /500, /1000   40 ms, 106 ms, 291 ms: the whole import of
//                                             1,000 rows x 12 columns (14.8 s on the same
//                                             machine when every addition updated the page)
//   BM_SplitMeasurementRows/1000              13 ms: the shell's row copy, each column read
//                                             once and each copy's column found once
//   BM_AddMeasurementSources/250, /500, /1000 20 ms, 59 ms, 187 ms: the session's part, the
//                                             page updated once after the last row and the
//                                             duplicate test against the sources gathered
//                                             once; what still grows faster than the rows
//                                             is the page's own lookups of each added source
//                                             (its name, index and the highest group)
//   BM_SaveRatingOfMeasurements/1000          102 ms: the one save
//   BM_OpenFileExchangeFiles/25, /50, /100    17 ms, 40 ms, 124 ms for files of a day at
//                                             15 minutes: read, added, one save and re-show
#include "shell/application_object.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/type_library.h"
#include "common/base_calls.h"
#include "program_sandbox.h"
#include "session/session.h"
#include "shell/commands/measurement_rows.h"
#include "tessaronlib/type_library.h"
#include "text/number.h"
#include "ui/toolkit.h"
#include "ui_headless/headless.h"

namespace {

namespace stdfs = std::filesystem;
using namespace base_calls;
using tessaron::Application;
using tessaron::CSession;

using bench::WriteFile;

// The measurement file: 1 + `rows` lines of 12 columns, the date and time in six, then the
// discharge, the duration and four more values.
constexpr const char* kFields[] = {"Year",   "Month",          "Day",      "Hour",         "Minute",
                                   "Second", "TotalDischarge", "Duration", "MeanVelocity", "Area",
                                   "Stage",  "Width"};
constexpr const char* kUnits[] = {"", "", "", "", "", "", "m^3/s", "s", "m/s", "m2", "m", "m"};

std::string MeasurementsCsv(int rows) {
  std::string csv = "year,month,day,hour,minute,second,q,duration,v,area,stage,width\n";
  for (int r = 0; r < rows; ++r) {
    const int day = 1 + r / 24 % 28, month = 1 + r / (24 * 28) % 12;
    csv += "2007," + std::to_string(month) + "," + std::to_string(day) + "," +
           std::to_string(r % 24) + ",30,0," + text::FormatFixed(10 + r % 17 * 0.5, 2) +
           ",600,0.45,24.5,1.25,12\n";
  }
  return csv;
}

// An exchange file of one day of continuous data, a sample every 15 minutes, from `day`.
std::string ExchangeFile(double day) {
  std::string xml =
      "<collection><collection name=\"Measurements\"><collection>"
      "<value name=\"FlowDataType\">ContinuousQ</value>"
      "<collection name=\"Collection\"><value name=\"Instrument\">IV-2</value></collection>"
      "<collection name=\"SampleTable\"><collection name=\"SampleStructure\">"
      "<collection name=\"SampleNumber\"><value name=\"Type\">LONG</value></collection>"
      "<collection name=\"Time\"><value name=\"Type\">VariantDate</value></collection>"
      "<collection name=\"Stage\"><value name=\"Unit\">m</value></collection>"
      "<collection name=\"VelocityX\"><value name=\"Unit\">m/s</value></collection>"
      "</collection><collection name=\"Samples\">";
  for (int r = 0; r < 96; ++r) {
    xml += "<collection><value name=\"SampleNumber\" type=\"i4\">" + std::to_string(r + 1) +
           "</value><value name=\"Time\" type=\"date\">" + text::FormatShortest(day + r / 96.0) +
           "</value><value name=\"Stage\" type=\"r8\">1.25</value>"
           "<value name=\"VelocityX\" type=\"r8\">0.4</value></collection>";
  }
  return xml + "</collection></collection></collection></collection></collection>";
}

// What the Import Data page does with the measurements file: comma-delimited lines from the
// second, the twelve columns formatted, parsed again.
void FormatMeasurementColumns(IParser* parser) {
  parser->put_DelimitComma(VARIANT_TRUE);
  parser->put_StartLineIndex(1);
  ComPtr<IDispatch> settings;
  parser->get_Settings(settings.put());
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    const auto format = Child(QueryAs<ICollection>(settings.get()).get(), std::to_string(i + 1));
    Put(format.get(), "FieldName", Variant(kFields[i]));
    Put(format.get(), "UnitName", Variant(kUnits[i]));
  }
  VARIANT_BOOL parsed = VARIANT_FALSE;
  parser->Parse(&parsed);
}

// The program's sandbox with an Application started in it; the headless toolkit acts as
// the Import Data page and chooses `chosen` files.
struct Sandbox : bench::ProgramSandbox {
  Sandbox() {
    for (const char* page : {"Views/QuickStart.htm", "Dialogs/ImportData.htm"}) {
      WriteFile(root / "work/Resources" / page, "<html></html>");
    }
    WriteFile(LanguageFolder() / "English.xml",
              "<root><Errors><Error>Error</Error></Errors></root>");
    headless.responder().html_dialog = [](const ui::HtmlDialogRequest&, ui::PageScript& page) {
      FormatMeasurementColumns(QueryAs<IParser>(page.Object("Parser").get()).get());
      return true;
    };
    headless.responder().file_chooser = [this](const ui::FileChooserRequest&) {
      return std::optional<ui::FileChoice>(ui::FileChoice{chosen, 1});
    };
    app = ComPtr<Application>(new Application);
    if (!app->Init()) std::abort();
    // The empty rating each iteration starts from.
    rating = (root / "Sites/Weir/rating.tqdata").string();
    stdfs::create_directories(root / "Sites/Weir");
    CSession* empty = app->Sessions().CreateSession(nullptr, "", nullptr);
    if (!empty->Save(rating)) std::abort();
    app->Sessions().RemoveSession(empty);
    std::ifstream in(rating, std::ios::binary);
    empty_rating.assign(std::istreambuf_iterator<char>(in), {});
  }
  ~Sandbox() {
    app->Shutdown();
    app = nullptr;
  }

  // Closes the rating open and opens a new, empty one.
  CSession* OpenEmptyRating() {
    app->CloseSession(nullptr);
    WriteFile(rating, empty_rating);
    if (!app->OpenDataSession(rating)) std::abort();
    return app->GetActiveSession();
  }

  ComPtr<Application> app;
  std::string rating;
  std::string empty_rating;
  std::vector<std::string> chosen;  // what the file chooser answers
};

Sandbox& TheSandbox() {
  static Sandbox sandbox;
  return sandbox;
}

// The measurements file of `rows` rows, written once per size.
std::string MeasurementsFile(int rows) {
  const stdfs::path path = TheSandbox().root / ("measurements-" + std::to_string(rows) + ".csv");
  if (!stdfs::exists(path)) WriteFile(path, MeasurementsCsv(rows));
  return path.string();
}

// The table the Parser makes of the measurements file, as the import gets it.
ComPtr<ISampleTable> ParsedMeasurements(int rows) {
  const ComPtr<IParser> parser = TheSandbox().app->GetParser();
  VARIANT_BOOL read = VARIANT_FALSE;
  parser->Read(MeasurementsFile(rows), &read);
  FormatMeasurementColumns(parser.get());
  ComPtr<IDispatch> table;
  parser->GetSampleTable(VARIANT_TRUE, table.put());
  return QueryAs<ISampleTable>(table.get());
}

// The whole import: the Parser, the dialog, the row copy, the sources and one save.
void BM_ImportDelimitedFile(benchmark::State& state) {
  Sandbox& box = TheSandbox();
  const int rows = static_cast<int>(state.range(0));
  const std::string file = MeasurementsFile(rows);
  for (auto _ : state) {
    state.PauseTiming();
    box.OpenEmptyRating();
    state.ResumeTiming();
    if (box.app->ImportDelimitedFile(nullptr, "InstantaneousQ", file, "") != 1) {
      state.SkipWithError("not imported");
    }
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ImportDelimitedFile)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The shell's part: one table per row.
void BM_SplitMeasurementRows(benchmark::State& state) {
  const ComPtr<ISampleTable> parsed = ParsedMeasurements(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<ComPtr<ISampleTable>> tables = tessaron::SplitIntoRows(parsed.get());
    benchmark::DoNotOptimize(tables.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SplitMeasurementRows)->Arg(1000)->Unit(benchmark::kMillisecond);

// The session's part: every row added as a source, the page updated once at the end.
void BM_AddMeasurementSources(benchmark::State& state) {
  Sandbox& box = TheSandbox();
  const int rows = static_cast<int>(state.range(0));
  const ComPtr<ISampleTable> parsed = ParsedMeasurements(rows);
  const std::string file = MeasurementsFile(rows);
  for (auto _ : state) {
    state.PauseTiming();
    CSession* session = box.OpenEmptyRating();
    const std::vector<ComPtr<ISampleTable>> tables = tessaron::SplitIntoRows(parsed.get());
    state.ResumeTiming();
    session->AddSourceTables("InstantaneousQ", file, tables);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_AddMeasurementSources)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The save of a rating holding the measurements as sources.
void BM_SaveRatingOfMeasurements(benchmark::State& state) {
  Sandbox& box = TheSandbox();
  const int rows = static_cast<int>(state.range(0));
  CSession* session = box.OpenEmptyRating();
  if (box.app->ImportDelimitedFile(nullptr, "InstantaneousQ", MeasurementsFile(rows), "") != 1) {
    state.SkipWithError("not imported");
  }
  for (auto _ : state) {
    if (!session->Save("")) state.SkipWithError("not saved");
  }
}
BENCHMARK(BM_SaveRatingOfMeasurements)->Arg(1000)->Unit(benchmark::kMillisecond);

// OpenFile of a batch of exchange files, one day of data each, through the reader: the
// files read, added, then the rating saved and shown once.
void BM_OpenFileExchangeFiles(benchmark::State& state) {
  Sandbox& box = TheSandbox();
  const int files = static_cast<int>(state.range(0));
  box.chosen.clear();
  for (int i = 0; i < files; ++i) {
    const stdfs::path path = box.root / "exchange" / ("day" + std::to_string(1000 + i) + ".tqx");
    if (!stdfs::exists(path)) WriteFile(path, ExchangeFile(45000.0 + i));
    box.chosen.push_back(path.string());
  }
  for (auto _ : state) {
    state.PauseTiming();
    box.OpenEmptyRating();
    state.ResumeTiming();
    box.app->OpenFile("ContinuousQ", "");
  }
  const CSession* session = box.app->GetActiveSession();
  LONG sources = 0;
  session->GetPage("ContinuousQ")->get_SourceCount(&sources);
  if (sources != files) state.SkipWithError("not every file was added");
  state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_OpenFileExchangeFiles)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
