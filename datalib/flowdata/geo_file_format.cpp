/*
 * Frames the geo file as a single version byte followed by the settings tree. DecodeGeoFile skips
 * that byte and hands the rest to the tree's reader; ReadGeoFile reads the file under the size cap
 * and turns the read and decode outcomes into GeoFileRead.
 */
#include "flowdata/geo_file_format.h"

#include "fs/file_read.h"

namespace tessaronlib {

std::string GeoFileHeader() { return std::string(1, static_cast<char>(kGeoFileVersion)); }

bool DecodeGeoFile(std::span<const std::uint8_t> bytes, KesLib::CollectionRef* tree,
                   std::string* comma_number) {
  if (bytes.empty()) return false;
  std::span<const std::uint8_t> body = bytes.subspan(1);
  return tree->ReadTree(&body, comma_number);
}

GeoFileRead ReadGeoFile(const std::string& path, KesLib::CollectionRef* tree,
                        std::string* comma_number) {
  std::string bytes;
  const fs::ReadResult r = fs::ReadFile(path, kMaxGeoFileBytes, &bytes);
  if (r.error == fs::ReadError::kCannotOpen) return GeoFileRead::kCannotOpen;
  if (!r.ok()) return GeoFileRead::kCannotRead;
  std::string comma;
  if (DecodeGeoFile({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, tree,
                    &comma)) {
    return GeoFileRead::kRead;
  }
  // A failed decode counts as a decimal comma only when the reader named the number; without one
  // it is a damaged file.
  if (comma.empty()) return GeoFileRead::kCannotRead;
  if (comma_number) *comma_number = std::move(comma);
  return GeoFileRead::kDecimalComma;
}

}  // namespace tessaronlib
