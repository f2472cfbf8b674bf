// Fuzzes the stored form of data sessions and sample tables (the bytes of a rating file's
// "DataSession" and "SampleData" streams): loading must fail cleanly or succeed, never read
// out of bounds or allocate beyond what the input can hold, and a loaded object must save.
#include "base/data_session.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/type_library.h"
#include "data_model/memory_stream.h"
#include "local_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const CLSID& clsid : {base::kClsidDataSession, base::kClsidSampleTable}) {
    ComPtr<IPersistStream> object = base::CreateLocal<IPersistStream>(clsid);
    if (!object) __builtin_trap();
    ComPtr<base::MemoryStream> in(
        new base::MemoryStream(std::vector<std::uint8_t>(data, data + size)));
    if (object->Load(in.get()) == S_OK) {
      ComPtr<base::MemoryStream> out(new base::MemoryStream);
      if (object->Save(out.get(), true) != S_OK) __builtin_trap();
    }
  }
  return 0;
}
