// The entry point of every benchmark: COM initialised for the one thread, and the classes of
// the Base, Statvane and TessaronLib libraries served from this process, as the installed
// libraries would serve them through the registry.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/base_classes.h"
#include "com/runtime.h"
#include "statvane/statvane_classes.h"
#include "tessaronlib/tessaronlib_classes.h"

int main(int argc, char** argv) {
  CoInitialize();
  std::vector<ClassEntry> classes = base::BaseClasses();
  for (auto&& more : {statvane::StatvaneClasses(), tessaronlib::TessaronLibClasses()})
    classes.insert(classes.end(), more.begin(), more.end());
  RegisterClassObjects(classes);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CoUninitialize();
  return 0;
}
