// Reads arbitrary bytes as a geo file.
#include <cstddef>
#include <cstdint>

#include "flowdata/geo_file_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KesLib::CollectionRef tree;
  tessaronlib::DecodeGeoFile({data, size}, &tree);
  return 0;
}
