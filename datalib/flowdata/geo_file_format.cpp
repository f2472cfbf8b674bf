#include "flowdata/geo_file_format.h"

#include "fs/file_read.h"

namespace tessaronlib {

std::string GeoFileHeader() { return std::string(1, static_cast<char>(kGeoFileVersion)); }

bool DecodeGeoFile(std::span<const std::uint8_t> bytes, KesLib::CollectionRef* tree) {
  if (bytes.empty()) return false;
  std::span<const std::uint8_t> body = bytes.subspan(1);
  return tree->ReadTree(&body);
}

GeoFileRead ReadGeoFile(const std::string& path, KesLib::CollectionRef* tree) {
  std::string bytes;
  const fs::ReadResult r = fs::ReadFile(path, kMaxGeoFileBytes, &bytes);
  if (r.error == fs::ReadError::kCannotOpen) return GeoFileRead::kCannotOpen;
  if (!r.ok()) return GeoFileRead::kCannotRead;
  return DecodeGeoFile({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, tree)
             ? GeoFileRead::kRead
             : GeoFileRead::kCannotRead;
}

}  // namespace tessaronlib
