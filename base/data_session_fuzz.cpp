// Fuzzes the stored form of data sessions and sample tables (the bytes of a rating file's
// "DataSession" and "SampleData" streams): loading must fail cleanly or succeed, never read
// out of bounds or allocate beyond what the input can hold, and a loaded object must save.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/clsids.h"
#include "base/data_session.h"
#include "local_objects.h"
#include "memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const CLSID& clsid : {base::kClsidDataSession, base::kClsidSampleTable}) {
    ComPtr<IPersistStream> object = CreateLocal<IPersistStream>(clsid);
    if (!object) __builtin_trap();
    ComPtr<MemoryStream> in(new MemoryStream(std::vector<std::uint8_t>(data, data + size)));
    if (object->Load(in.get()) == S_OK) {
      ComPtr<MemoryStream> out(new MemoryStream);
      if (object->Save(out.get(), true) != S_OK) __builtin_trap();
    }
  }
  return 0;
}
