// The geo file: one version byte, then the "GeoFile" settings tree in KesLib's binary form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "keslib/collection_tree.h"

namespace tessaronlib {

inline constexpr std::uint8_t kGeoFileVersion = 5;

// The largest geo file read or written. A real one holds one cross-section of at most 20
// points, a few equations and settings: some kilobytes. 16 MiB lies far above any of them and
// still reads in a moment; a larger file is refused from its size, before it is read.
inline constexpr std::size_t kMaxGeoFileBytes = std::size_t{16} << 20;

// The version byte of a geo file being written.
std::string GeoFileHeader();

// Reads a geo file's bytes into `tree`. Any version byte is accepted. False for an empty
// file or a damaged tree; a tree refused for a double written with a decimal comma gives
// that number's text to `*comma_number` when given.
bool DecodeGeoFile(std::span<const std::uint8_t> bytes, KesLib::CollectionRef* tree,
                   std::string* comma_number = nullptr);

enum class GeoFileRead {
  kRead,
  kCannotOpen,    // missing, not permitted, or not a regular file (refused at once)
  kCannotRead,    // larger than kMaxGeoFileBytes, a failing read, or a damaged file
  kDecimalComma,  // a double written with a decimal comma ("1,5"): geo files take a point
};

// Reads the geo file at `path` into `tree`; for kDecimalComma the number's text goes to
// `*comma_number` when given.
GeoFileRead ReadGeoFile(const std::string& path, KesLib::CollectionRef* tree,
                        std::string* comma_number = nullptr);

}  // namespace tessaronlib
