// rate_site: rates the sample site of examples/site end to end, as the program does with a
// new rating: the channel from its geo file, the continuous record (an exchange file) and
// the gaugings (exchange files of one measurement each) through the import readers into the pages,
// then the step checks and the full analysis run. It prints the steps' status, the matched
// measurements and the fitted ratings with the one chosen, and saves the rating as <working
// folder>/Sample Creek/rating.tqdata. Every class is created through the registry by class id.
//   rate_site <site folder> <working folder>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/type_library.h"
#include "common/base_calls.h"
#include "session/readers/file_type_table.h"
#include "session/readers/tqx_processor.h"
#include "session/session_list.h"

namespace {

using namespace base_calls;
using namespace tessaron;

// The language texts the workflow asks for, in English.
struct EnglishTexts : LanguageTexts {
  std::string GetString(const std::string& key) const override {
    // Built once on the first call; any key not listed gives an empty string.
    static const std::map<std::string, std::string> texts = {{"StageArea", "Stage-Area"},
                                                             {"ContinuousQ", "Continuous Data"},
                                                             {"InstantaneousQ", "Measurements"},
                                                             {"GeometryType", "Geometry"},
                                                             {"Irregular", "Irregular"},
                                                             {"Trapezoid", "Trapezoid"},
                                                             {"Round", "Round"},
                                                             {"Ellipse", "Ellipse"}};
    const auto it = texts.find(key);
    return it == texts.end() ? std::string() : it->second;
  }
};

std::string Text(const Variant& v) {
  std::string s;
  // Empty when the variant cannot be turned into text.
  return VariantToString(v, &s) == S_OK ? s : std::string();
}

double Number(ICollection* c, const char* key) {
  // d starts at 0, so a missing or unconvertible value counts as 0 unless the conversion sets it.
  double d = 0;
  VariantToDouble(Peek(c, Variant(key)), &d);
  return d;
}

// Reads one file with `reader` and adds its table to `page`; false after printing why not.
bool Import(CSession& session, const std::string& page, ITemplateProcessor& reader,
            const CFileTypeTable& types, const std::string& path) {
  // Import runs only when Open succeeds. The error is the reader's when it has a key, otherwise
  // the session's, e.g. when the open worked but the import failed.
  if (!reader.Open(path, nullptr) || !session.ImportFromProcessor(page, &reader, nullptr, &types)) {
    const ErrorRecord e = reader.GetError().key.empty() ? session.GetError() : reader.GetError();
    std::printf("  %s: not imported (%s %s)\n", path.c_str(), e.key.c_str(), e.param1.c_str());
    return false;
  }
  return true;
}

void PrintSteps(CSession& session) {
  std::printf("\nSteps\n");
  // Steps are listed by page id in workflow order.
  for (const char* page : {"Stage-Area", "ContinuousQ", "InstantaneousQ", "Analysis"}) {
    ComPtr<ICollection> child = FindChild(session.GetStepStatus().get(), Variant(page));
    LONG status = 0;
    if (child) VariantToLong(Peek(child.get(), Variant("Status")), &status);
    // Status 0 prints "passed", a negative one "no data", a positive one "problems". A page
    // without a status child keeps 0.
    const char* state = status == 0 ? "passed" : status < 0 ? "no data" : "problems";
    std::printf("  %-15s %s\n", page, state);
    if (!child) continue;
    for (const auto& message : Children(child.get())) {
      std::string line = Text(Peek(message.get(), Variant("ErrorCode")));
      std::string params;
      for (const char* p : {"Param1", "Param2", "Param3"}) {
        const std::string value = Text(Peek(message.get(), Variant(p)));
        // Only non-empty parameters are joined, so a message with Param1 and Param3 set prints
        // "(a, c)".
        if (!value.empty()) params += (params.empty() ? "" : ", ") + value;
      }
      if (!params.empty()) line += " (" + params + ")";
      std::printf("    %s\n", line.c_str());
    }
  }
}

void PrintMeasurements(ISampleTable* fitted) {
  std::printf("\nMatched measurements\n");
  std::printf("  %2s  %-19s  %6s  %8s  %7s  %8s  %7s  %7s\n", "#", "Start", "Dur s", "Q m3/s",
              "Stage m", "Area m2", "Vx m/s", "Vm m/s");
  // Each column is looked up by field name and read in the unit given for it; rows are counted by
  // the Time column.
  const ColumnData time = ReadColumn(RequireColumn(fitted, "Time").get());
  const ColumnData duration = ReadColumn(RequireColumn(fitted, "Duration").get(), "s");
  const ColumnData q = ReadColumn(RequireColumn(fitted, "TotalDischarge").get(), "m^3/s");
  const ColumnData stage = ReadColumn(RequireColumn(fitted, "Stage").get(), "m");
  const ColumnData area = ReadColumn(RequireColumn(fitted, "Area").get(), "m2");
  const ColumnData vx = ReadColumn(RequireColumn(fitted, "VelocityX").get(), "m/s");
  const ColumnData vm = ReadColumn(RequireColumn(fitted, "MeanVelocity").get(), "m/s");
  for (std::size_t i = 0; i < time.values.size(); ++i) {
    std::printf("  %2zu  %-19s  %6.0f  %8.3f  %7.4f  %8.4f  %7.4f  %7.4f\n", i + 1,
                CSession::DateToText(time.values[i]).c_str(), duration.values[i], q.values[i],
                stage.values[i], area.values[i], vx.values[i], vm.values[i]);
  }
}

void PrintRatings(IDataSession* fitted) {
  std::printf("\nRatings (mean velocity from index velocity Vx and stage h)\n");
  for (LONG m = 0; m < TableCount(fitted); ++m) {
    ComPtr<ISampleTable> table = TableAt(fitted, m);
    std::string name;
    Check<ISampleTable>(table->get_Name(&name));
    ComPtr<ICollection> properties;
    Check<ISampleTable>(table->get_Properties(properties.put()));
    ComPtr<ICollection> results = FindChild(properties.get(), Variant("AnalysisResults"));
    ComPtr<ICollection> coefficients = FindChild(results.get(), Variant("Coefficients"));
    ComPtr<ICollection> best = FindChild(results.get(), Variant("BestFit"));
    std::vector<double> c;
    // Coefficients are read by index 0, 1, 2 and so on, in the order the formulas below use them.
    for (LONG k = 0; k < ItemCount(coefficients.get()); ++k) {
      double d = 0;
      VariantToDouble(Peek(coefficients.get(), Variant(k)), &d);
      c.push_back(d);
    }
    std::printf("  %s\n", name.c_str());
    // Two coefficients print the linear rating, three the one with the stage term; any other count
    // prints no formula.
    if (c.size() == 2) {
      std::printf("    Vm = %.4f + %.4f Vx\n", c[0], c[1]);
    } else if (c.size() == 3) {
      std::printf("    Vm = %.4f + Vx (%.4f + %.4f h)\n", c[0], c[1], c[2]);
    }
    LONG flag = 0;
    VariantToLong(Peek(best.get(), Variant("BestMethod")), &flag);
    // A nonzero BestMethod marks the rating the analysis chose.
    std::printf("    R2 %.4f, adjusted R2 %.4f, standard error %.4f m/s, Mallows Cp %.2f%s\n",
                Number(best.get(), "R2"), Number(best.get(), "AdjustedR2"),
                Number(best.get(), "StandardError"), Number(best.get(), "MallowsCp"),
                flag ? "   <- chosen" : "");
  }
}

int Run(const std::string& site, const std::string& work) {
  const std::string folder = work + "/Sample Creek";
  // The site's folder under the working folder is created first, so that saving the rating can
  // write there.
  std::filesystem::create_directories(folder);
  auto program = Create<ICollection>(base::kClsidCollection);
  CSessionList sessions;
  // A fresh settings collection for the session list.
  sessions.SetSettings(program.get());
  EnglishTexts texts;
  CSession& session = *sessions.CreateSession(&texts, "Sample Creek", nullptr);
  session.SetPath(folder + "/rating.tqdata");
  std::printf("Rating %s\n", session.GetPath().c_str());

  // The channel, as the geo-file import leaves it: its table is the Stage-Area source in use.
  ComPtr<IFlowData> flow = session.GetFlowData();
  VARIANT_BOOL read = VARIANT_FALSE;
  Check<IFlowData>(flow->ReadFromGeoFile(site + "/channel.geo", &read));
  if (!read) {
    std::printf("  %s/channel.geo: not read\n", site.c_str());
    return 1;
  }
  std::string geometry;
  Check<IFlowData>(flow->GetGeometrySummary(&geometry));
  // The page is updated before the geometry source is looked up, and again once that source is in
  // use.
  session.UpdatePage("Stage-Area");
  ComPtr<IAnalysisData> stage_area = session.GetPage("Stage-Area");
  LONG index = -1;
  Check<IAnalysisData>(stage_area->SourceIndex("_stagearea_geometry_", &index));
  Check<IAnalysisData>(stage_area->put_UseSource(index, VARIANT_TRUE));
  session.UpdatePage("Stage-Area");
  std::printf("  channel: %s (channel.geo)\n", geometry.c_str());

  // The instrument files through their readers, as the file import does.
  CTqxProcessor exchange;
  CFileTypeTable types;
  // Ties the tqx extension to the one exchange processor, which then reads every exchange file in
  // turn.
  types.Add({"TessaronExchangeFile", "Exchange Files (*.tqx)", "tqx", 0, 1, 1, &exchange});
  std::vector<std::string> gaugings;
  for (const auto& entry : std::filesystem::directory_iterator(site)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("gauging_") && entry.path().extension() == ".tqx") {
      gaugings.push_back(entry.path().string());
    }
  }
  // directory_iterator gives no set order, so the gaugings are sorted by path for a stable import
  // order.
  std::sort(gaugings.begin(), gaugings.end());
  // A failed import is printed and the run goes on, so the checks below report the missing data.
  if (Import(session, "ContinuousQ", exchange, types, site + "/record.tqx")) {
    std::printf("  continuous record: record.tqx\n");
  }
  int imported = 0;
  for (const std::string& path : gaugings) {
    // Each successful import adds 1 to the count.
    imported += Import(session, "InstantaneousQ", exchange, types, path);
  }
  std::printf("  measurements: %d exchange files\n", imported);

  // 1 means the analysis ran. The exit code below is 0 only then and only after a successful save.
  const int rated = session.CheckAndRunAnalysis();
  PrintSteps(session);
  ComPtr<IDispatch> results;
  Check<IAnalysisData>(session.GetPage("Analysis")->get_Results(results.put()));
  ComPtr<IDataSession> fitted = Require<IDataSession>(results.get());
  // Whether the results hold a first table decides between printing ratings and explaining why
  // there are none.
  if (ComPtr<ISampleTable> first = TableAt(fitted.get(), 0)) {
    PrintMeasurements(first.get());
    PrintRatings(fitted.get());
  } else {
    ComPtr<ICollection> info;
    Check<IDataSession>(fitted->get_Info(info.put()));
    // Without an error the analysis did not run: a step above did not pass.
    const ComPtr<ICollection> error = FindChild(info.get(), Variant("Error"));
    const std::string key = error ? Text(Peek(error.get(), Variant("ErrorCode"))) : "";
    std::printf("\nNo rating: %s\n", key.empty() ? "a step did not pass" : key.c_str());
  }
  // Saved with an empty argument, after SetPath above gave the session its path.
  if (!session.Save("")) {
    std::printf("\nThe rating could not be saved (%s)\n", session.GetError().key.c_str());
    return 1;
  }
  std::printf("\nSaved %s\n", session.GetPath().c_str());
  return rated == 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    // Exit code 2 marks wrong usage; 1 covers failures and caught exceptions.
    std::fprintf(stderr, "usage: rate_site <site folder> <working folder>\n");
    return 2;
  }
  // COM is set up around Run and torn down after it, even when Run throws, since both exception
  // types are caught.
  CoInitialize();
  int rc = 1;
  try {
    rc = Run(argv[1], argv[2]);
  } catch (const ComError& e) {
    std::fprintf(stderr, "rate_site: %s\n", e.what());
    // A class that is not registered gets a hint on how to register the libraries.
    if (e.hr() == REGDB_E_CLASSNOTREG) {
      std::fprintf(stderr, "rate_site: are the libraries registered? run scripts/setup\n");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rate_site: %s\n", e.what());
  }
  CoUninitialize();
  return rc;
}
