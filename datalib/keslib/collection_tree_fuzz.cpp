// Reads arbitrary bytes as a tree and, when they read, writes the tree out and reads that.
#include "keslib/collection_tree.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KesLib::CollectionRef tree;
  std::span<const std::uint8_t> in(data, size);
  if (!tree.ReadTree(&in)) return 0;
  std::string out;
  if (!tree.WriteTree(&out)) return 0;
  KesLib::CollectionRef again;
  std::span<const std::uint8_t> back(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
  again.ReadTree(&back);
  return 0;
}
