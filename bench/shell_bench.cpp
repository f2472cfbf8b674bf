// The main program's Application on its hot and its long paths: a named command run through
// the command router and the Application's table, a language text looked up by key, and a
// whole start-up and shutdown with many import templates and column settings. Everything
// runs in a temporary folder of its own (settings, language and common folders, registry),
// under the headless toolkit.
//
// Figures (RelWithDebInfo, medians of 3, a shared machine under load; wall time, then CPU):
//   BM_ExecuteCommand/5, /30, /53     0.28 to 0.30 us a command, early, in the middle or late
//                                     in the table alike: the router finds the name by hash,
//                                     the Application the handler by number
//   BM_GetString/50, /500, /5000      48, 52 and 66 ns a text: no walk of the file's keys
//   BM_InitAndShutdown/5/100          4.3 ms   (2.0 ms CPU)
//   BM_InitAndShutdown/50/1000        33 ms    (16 ms CPU): 50 templates read and written
//                                              back, 1,000 "Columns" children loaded and saved
//   BM_InitAndShutdown/500/10000      336 ms   (173 ms CPU): ten times the inputs, ten times
//                                              the time; the wall time beyond the CPU is the
//                                              sync of every file written
// Again later, once a file that holds what is saved is left as it is (one run, load 6.7):
//   BM_ExecuteCommand 0.26 to 0.50 us, BM_GetString 53, 58 and 82 ns, BM_InitAndShutdown
//   2.5 ms (1.8 CPU), 8.4 ms (6.8 CPU) and 122 ms (117 CPU): the shutdown writes back nothing
//   that did not change, so the syncs are gone from the wall time
#include "shell/application_object.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/collection.h"
#include "base/type_library.h"
#include "com/runtime.h"
#include "program_sandbox.h"
#include "shell/command_table.h"
#include "ui/toolkit.h"
#include "ui_headless/headless.h"

namespace {

namespace stdfs = std::filesystem;
using tessaron::Application;

using bench::WriteFile;
using Sandbox = bench::ProgramSandbox;

Sandbox& TheSandbox() {
  static Sandbox sandbox;
  return sandbox;
}

// A language file of `keys` plain texts, and the English one.
void WriteLanguage(int keys) {
  std::string xml = "<root><Errors><Error>Error</Error></Errors>\n";
  for (int i = 0; i < keys; ++i) {
    xml += "<Text" + std::to_string(i) + ">The text number " + std::to_string(i) + "</Text" +
           std::to_string(i) + ">\n";
  }
  WriteFile(TheSandbox().LanguageFolder() / "English.xml", xml + "</root>\n");
}

// Stored settings with `columns` children of "Columns", and `templates` import templates.
void WriteSettingsAndTemplates(int templates, int columns) {
  const stdfs::path work = TheSandbox().root / "work";
  stdfs::remove_all(work / "Resources/DataTemplates");
  for (int i = 0; i < templates; ++i) {
    WriteFile(work / "Resources/DataTemplates" / ("Logger " + std::to_string(i) + ".ini"),
              "TemplateName=Logger " + std::to_string(i) +
                  "\nDelimitComma:bool=true\n[1]\nFieldName=Stage\nUnitName=m\n");
  }
  std::string xml =
      "<collection><collection name=\"Version\"><value name=\"VersionNo\">1.21"
      "</value></collection><collection name=\"Columns\">\n";
  for (int i = 0; i < columns; ++i) {
    xml += "<collection name=\"Column" + std::to_string(i) +
           "\"><value name=\"DisplayUnit\">m</value><value name=\"Decimals\" type=\"i4\">3"
           "</value></collection>\n";
  }
  WriteFile(TheSandbox().root / "config/Tessaron/AppSettings.conf",
            xml + "</collection></collection>\n");
}

void BM_ExecuteCommand(benchmark::State& state) {
  TheSandbox();
  WriteLanguage(10);
  const ComPtr<Application> app(new Application);
  if (!app->Init()) state.SkipWithError("no start");
  const std::string name(tessaron::CommandWithId(static_cast<LONG>(state.range(0)))->name);
  const ComPtr<ICommander> commander = app->GetCommander();
  const auto parameters = CreateComObject<ICollection>(base::kClsidCollection);
  parameters->Add("", Variant("ContinuousQ"));
  for (auto _ : state) {
    Variant result;
    commander->Execute(name, parameters.get(), &result);
    benchmark::DoNotOptimize(result);
  }
  app->Shutdown();
  state.SetLabel(name);
}
// Early, middle and late in the table, each without work of its own.
BENCHMARK(BM_ExecuteCommand)->Arg(5)->Arg(30)->Arg(53);

void BM_GetString(benchmark::State& state) {
  TheSandbox();
  const int keys = static_cast<int>(state.range(0));
  WriteLanguage(keys);
  const ComPtr<Application> app(new Application);
  if (!app->Init()) state.SkipWithError("no start");
  std::vector<std::string> names;
  for (int i = 0; i < keys; ++i) names.push_back("Text" + std::to_string((i * 7919) % keys));
  std::size_t n = 0, length = 0;
  for (auto _ : state) length += app->GetString(names[n++ % names.size()]).size();
  benchmark::DoNotOptimize(length);
  app->Shutdown();
}
BENCHMARK(BM_GetString)->Arg(50)->Arg(500)->Arg(5000);

void BM_InitAndShutdown(benchmark::State& state) {
  TheSandbox();
  WriteLanguage(50);
  for (auto _ : state) {
    state.PauseTiming();
    WriteSettingsAndTemplates(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const ComPtr<Application> app(new Application);
    state.ResumeTiming();
    if (!app->Init()) state.SkipWithError("no start");
    app->Shutdown();
  }
}
BENCHMARK(BM_InitAndShutdown)
    ->Args({5, 100})
    ->Args({50, 1000})
    ->Args({500, 10000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
