// The registry file parser on arbitrary bytes: it never crashes, and whatever it accepts
// writes back to a text that reads as the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "registry_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  registry::detail::Node tree;
  if (!registry::detail::Parse(text, &tree)) return 0;
  const std::string once = registry::detail::Serialize(tree);
  registry::detail::Node again;
  if (!registry::detail::Parse(once, &again)) std::abort();
  if (registry::detail::Serialize(again) != once) std::abort();
  return 0;
}
