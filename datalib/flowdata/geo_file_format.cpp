#include "flowdata/geo_file_format.h"

namespace tessaronlib {

std::string GeoFileHeader() { return std::string(1, static_cast<char>(kGeoFileVersion)); }

bool DecodeGeoFile(std::span<const std::uint8_t> bytes, KesLib::CollectionRef* tree) {
  if (bytes.empty()) return false;
  std::span<const std::uint8_t> body = bytes.subspan(1);
  return tree->ReadTree(&body);
}

}  // namespace tessaronlib
