// The accelerator file format (docs/formats.md): one binding of a key, with the modifiers
// held, to a command name per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ui/key.h"

namespace base {

// A key with exactly these modifiers held (ui::Modifier bits), as one map key.
constexpr std::uint64_t ChordCode(ui::Key key, std::uint32_t modifiers) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key)) << 32) |
         (modifiers & (ui::kShift | ui::kCtrl | ui::kAlt));
}

// Chord code -> command name.
using AcceleratorBindings = std::unordered_map<std::uint64_t, std::string>;

// The largest accelerator file read. The table itself is bounded by the keys there are: no
// chord is bound twice.
inline constexpr std::size_t kMaxAcceleratorFileBytes = 64 * 1024;

// The bindings of an accelerator file's text, or nullopt with *error saying which line is
// wrong and why (or that the text is too large). Never a part of the file.
std::optional<AcceleratorBindings> ParseAccelerators(std::string_view text, std::string* error);

}  // namespace base
