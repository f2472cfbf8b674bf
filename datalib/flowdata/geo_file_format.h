// The geo file: one version byte, then the "GeoFile" settings tree in KesLib's binary form.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "keslib/collection_tree.h"

namespace tessaronlib {

inline constexpr std::uint8_t kGeoFileVersion = 5;

// The version byte of a geo file being written.
std::string GeoFileHeader();

// Reads a geo file's bytes into `tree`. Any version byte is accepted. False for an empty
// file or a damaged tree.
bool DecodeGeoFile(std::span<const std::uint8_t> bytes, KesLib::CollectionRef* tree);

}  // namespace tessaronlib
