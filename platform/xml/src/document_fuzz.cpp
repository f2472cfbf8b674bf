// Language files from outside: any bytes must load or be refused, never crash or hang; and
// whatever the plain reader reads, libxml2 reads as well, to the same tree.
#include "xml/document.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "libxml2_reader.h"
#include "plain_reader.h"
#include "tree_outline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  xml::Document doc;
  if (doc.LoadFromBytes(bytes)) {
    const xml::Element root = doc.Root();
    (void)root.Text();
    (void)root.FirstChild("Errors").FirstChild("FileMustBeOpen").Text();
  }
  xml::detail::Tree plain;
  if (xml::detail::ReadPlainDocument(bytes, {}, &plain)) {
    xml::detail::Tree full;
    std::string error;
    if (!xml::detail::ReadWithLibxml2(bytes, {}, &full, &error) ||
        xml::detail::Outline(plain) != xml::detail::Outline(full)) {
      std::abort();
    }
  }
  return 0;
}
