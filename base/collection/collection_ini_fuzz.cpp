// Fuzzes the collection INI reader: any input must either be refused or read into a tree
// that the writer writes and the reader reads back to the same text.
#include "collection/collection_ini.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  base::CollectionLimits limits;
  limits.max_items = 100'000;
  const auto tree = base::ParseCollectionIni(input, limits);
  if (!tree) return 0;
  const std::string written = base::WriteCollectionIni(*tree);
  const auto again = base::ParseCollectionIni(written, limits);
  if (!again || base::WriteCollectionIni(*again) != written) std::abort();
  return 0;
}
