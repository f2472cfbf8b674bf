// GUIDs (CLSID, IID) with their "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" text form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::array<std::uint8_t, 8> Data4{};

  friend constexpr bool operator==(const GUID&, const GUID&) = default;
  friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};
using CLSID = GUID;
using IID = GUID;

inline constexpr GUID GUID_NULL{};

namespace com_detail {
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace com_detail

// Parses the braced text form (braces required, hex digits of either case).
// Answers nullopt for anything else.
constexpr std::optional<GUID> ParseGuid(std::string_view s) {
  if (s.size() != 38 || s.front() != '{' || s.back() != '}') return std::nullopt;
  std::uint8_t bytes[16] = {};
  int n = 0;
  for (std::size_t i = 1; i < 37;) {
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (s[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int hi = com_detail::HexDigit(s[i]);
    const int lo = com_detail::HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
    i += 2;
  }
  GUID g;
  g.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
            (std::uint32_t{bytes[2]} << 8) | bytes[3];
  g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  return g;
}

// A GUID from a literal known at compile time; a malformed literal fails to compile.
consteval GUID MakeGuid(std::string_view s) {
  const auto g = ParseGuid(s);
  if (!g) throw "malformed GUID literal";
  return *g;
}

// The braced, upper-case text form.
std::string GuidToString(const GUID& g);

// The 16 bytes in the little-endian layout that compound files store.
std::array<std::uint8_t, 16> GuidToBytes(const GUID& g);
GUID GuidFromBytes(const std::uint8_t* bytes16);

template <>
struct std::hash<GUID> {
  std::size_t operator()(const GUID& g) const noexcept {
    std::uint64_t a = (std::uint64_t{g.Data1} << 32) | (std::uint64_t{g.Data2} << 16) | g.Data3;
    std::uint64_t b = 0;
    for (auto x : g.Data4) b = (b << 8) | x;
    return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
  }
};

// Every interface type declares `static constexpr IID kIid`.
template <class T>
constexpr const IID& IidOf() {
  return T::kIid;
}
