// Value types of sample-table columns and the definition of one column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

enum class ColumnType : std::uint8_t { kDouble = 0, kLong = 1, kDate = 2 };

// "DOUBLE", "LONG" or "VariantDate", ignoring ASCII case, and "" for "DOUBLE"; nullopt for
// anything else.
std::optional<ColumnType> ParseColumnType(std::string_view name);
// Bytes of one value in a row buffer: 8, 4 and 8.
std::size_t ColumnTypeSize(ColumnType type);

struct ColumnDef {
  std::string name;
  std::string unit;
  ColumnType type = ColumnType::kDouble;
  bool key = false;
};

// The most columns one table or structure holds.
inline constexpr std::size_t kMaxColumns = 1 << 16;

}  // namespace base
