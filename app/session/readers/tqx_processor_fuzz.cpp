// Fuzzes the exchange-file reader: any bytes as a file must open or be refused, and the
// table and information of what opened must be built or refused, never raise or crash.
#include "session/readers/tqx_processor.h"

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
    char folder[] = "/tmp/fuzz-exchange-file-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    return std::string(folder) + "/input.tqx";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = InputPath();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  tessaron::CTqxProcessor reader;
  CheckingSink sink;
  if (reader.Open(path, &sink)) {
    reader.GetSampleTable(&sink);
    reader.GetInformation();
  } else if (reader.GetError().key != "UnableToOpenFile") {
    std::abort();
  }
  return 0;
}
