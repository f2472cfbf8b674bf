// Fuzzes the collection XML reader: any input must either be refused or read into a tree
// that the writer writes and the reader reads back to the same text; and a read that leaves
// out the items of the root's first child must refuse the same inputs and, with those items
// read back one by one, give the same tree.
#include "collection/collection_xml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  base::CollectionLimits limits;
  limits.max_items = 100'000;
  const auto tree = base::ParseCollectionXml(input, limits);
  const base::PathStep first_child[] = {{"", 0}};
  auto streamed = base::ParseCollectionXmlStreamed(input, first_child, limits);
  if (tree.has_value() != streamed.has_value()) std::abort();
  if (!tree) return 0;
  const std::string written = base::WriteCollectionXml(*tree);
  const auto again = base::ParseCollectionXml(written, limits);
  if (!again || base::WriteCollectionXml(*again) != written) std::abort();
  if (streamed->found) {
    base::CollectionNode& left_out = *streamed->root.items.at(0).child;
    for (const auto& at : streamed->items) {
      auto item = base::ParseCollectionXmlItem(input, at, streamed->depth, limits);
      if (!item) std::abort();
      left_out.items.push_back(std::move(*item));
    }
  }
  if (base::WriteCollectionXml(streamed->root) != written) std::abort();
  return 0;
}
