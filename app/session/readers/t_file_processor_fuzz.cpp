// Fuzzes the T-file reader: any bytes as a file must give a table of one row or a refusal
// with an error, never a crash.
#include "session/readers/t_file_processor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/base_classes.h"
#include "com/runtime.h"

namespace {

struct CheckingSink : tessaron::IProgressSink {
  void SetProgress(int value, int max) noexcept override {
    if (value < 0 || value > max) std::abort();
  }
};

// The Base classes served from this process, and a file for the input.
const std::string& InputPath() {
  static const std::string path = [] {
    CoInitialize();
    RegisterClassObjects(base::BaseClasses());
    char folder[] = "/tmp/fuzz-t-file-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    return std::string(folder) + "/input.t";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = InputPath();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  tessaron::CTFileProcessor reader;
  CheckingSink sink;
  if (reader.Open(path, &sink)) {
    ComPtr<ISampleTable> table = reader.GetSampleTable(&sink);
    LONG rows = 0;
    if (!table || table->get_Count(&rows) != S_OK || rows != 1) std::abort();
  } else if (reader.GetError().key.empty()) {
    std::abort();
  }
  return 0;
}
