// Language files from outside: any bytes must load or be refused, never crash or hang.
#include "xml/document.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  xml::Document doc;
  if (doc.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size))) {
    const xml::Element root = doc.Root();
    (void)root.Text();
    (void)root.FirstChild("Errors").FirstChild("FileMustBeOpen").Text();
  }
  return 0;
}
