// Fuzzes the exchange-file reader: any bytes as a file must open or be refused, and the
// table and information of what opened must be built or refused, never raise or crash.
#include "session/readers/tqx_processor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "session/readers/reader_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = tessaron::fuzzing::InputFile(data, size);
  tessaron::CTqxProcessor reader;
  tessaron::fuzzing::CheckingSink sink;
  if (reader.Open(path, &sink)) {
    if (!reader.GetSampleTable(&sink) && reader.GetError().key.empty()) std::abort();
    reader.GetInformation();
  } else if (reader.GetError().key != "UnableToOpenFile") {
    std::abort();
  }
  return 0;
}
