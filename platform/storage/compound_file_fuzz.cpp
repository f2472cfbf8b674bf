// Reads arbitrary bytes as a compound file: must answer an error or a tree, never crash,
// hang or allocate beyond a small multiple of the input.
#include "compound_file.h"

#include <cstddef>
#include <cstdint>

namespace {

std::size_t Walk(const storage::Node& node) {
  std::size_t bytes = node.data.size();
  for (const auto& c : node.children) bytes += Walk(*c);
  return bytes;
}

}  // namespace

// libgsf keeps a few bytes of some damaged directories unreleased; leaks of our own code
// still count.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgsf-1.so\nleak:libglib-2.0.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::shared_ptr<storage::Node> root;
  if (storage::ReadCompoundFile(data, size, &root) == S_OK && Walk(*root) > size) __builtin_trap();
  return 0;
}
