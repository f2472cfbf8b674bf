// Opens any bytes as a rating file, with its pages and without: the open must succeed or be
// refused with "UnableToOpenFile", never raise, crash or read out of bounds; what an open
// read is then merged and, when the session ends, its column settings are written back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/type_library.h"
#include "com/runtime.h"
#include "common/object_tracker.h"
#include "session/readers/reader_fuzz_util.h"
#include "session/session.h"
#include "statvane/statvane_classes.h"
#include "tessaronlib/tessaronlib_classes.h"

namespace {

// COM and the Base classes come with the input file; the other two libraries join them. No
// monitoring tool reads the object tracker's records here: its channel is closed, so that
// every object created does not try to open it again.
bool Setup() {
  ObjectTracker::CloseChannel();
  tessaron::fuzzing::InputFile(nullptr, 0);
  std::vector<ClassEntry> classes = tessaronlib::TessaronLibClasses();
  for (auto&& entry : statvane::StatvaneClasses()) classes.push_back(entry);
  RegisterClassObjects(classes);
  return true;
}

void OpenAs(const std::string& path, bool load_pages) {
  auto columns = CreateComObject<ICollection>(base::kClsidCollection);
  if (!columns) std::abort();
  tessaron::CSession session(nullptr, nullptr);
  session.SetColumnSettings(columns.get());
  if (!session.Open(path, load_pages) && session.GetError().key != "UnableToOpenFile") {
    std::abort();
  }
}

}  // namespace

// ASan's defaults here (ASAN_OPTIONS still overrides them). An input allocates about a
// thousand blocks, and with the default quarantine of 256 MiB nearly each of them is memory
// the kernel must fault in afresh; 16 MiB still holds every block an input frees, so a use
// after free within an input is still found.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = Setup();
  (void)ready;
  const std::string& path = tessaron::fuzzing::InputFile(data, size);
  OpenAs(path, true);
  OpenAs(path, false);
  return 0;
}
