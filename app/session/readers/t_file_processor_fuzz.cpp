// Fuzzes the T-file reader: any bytes as a file must give a table of one row or a refusal
// with an error, never a crash.
#include "session/readers/t_file_processor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "session/readers/reader_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = tessaron::fuzzing::InputFile(data, size);
  tessaron::CTFileProcessor reader;
  tessaron::fuzzing::CheckingSink sink;
  if (reader.Open(path, &sink)) {
    ComPtr<ISampleTable> table = reader.GetSampleTable(&sink);
    LONG rows = 0;
    if (!table || table->get_Count(&rows) != S_OK || rows != 1) std::abort();
  } else if (reader.GetError().key.empty()) {
    std::abort();
  }
  return 0;
}
