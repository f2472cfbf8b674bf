// Opens any bytes as a rating file, with its pages and without: the open must succeed or be
// refused with "UnableToOpenFile", never raise, crash or read out of bounds; what an open
// read is then merged and, when the session ends, its column settings are written back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/type_library.h"
#include "com/runtime.h"
#include "session/readers/reader_fuzz_util.h"
#include "session/session.h"
#include "statvane/statvane_classes.h"
#include "tessaronlib/tessaronlib_classes.h"

namespace {

// COM and the Base classes come with the input file; the other two libraries join them.
bool Setup() {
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = Setup();
  (void)ready;
  const std::string& path = tessaron::fuzzing::InputFile(data, size);
  OpenAs(path, true);
  OpenAs(path, false);
  return 0;
}
