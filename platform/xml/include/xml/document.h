// A read-only XML document, as the language files are read: a plain UTF-8 document by a reader
// of our own, anything else by libxml2 without network access, entity substitution or DTD
// loading; any document type declaration is refused, so nothing is fetched or expanded. Both
// give the same tree. A loaded document is an immutable tree of
// elements; looking up a child by name neither parses nor builds a query, and is constant
// time in elements with many children.
//
// Loading is bounded (Limits); a file that is missing, malformed, huge or too deeply nested
// leaves the document empty, and error() says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

namespace detail {
struct Tree;
}

// One element of a loaded document, or none (false). Valid until its document is loaded
// again or destroyed.
class Element {
 public:
  Element() = default;
  explicit operator bool() const { return tree_ != nullptr; }
  // The element's name as written, prefix included; empty for none.
  std::string_view Name() const;
  // The first child element called exactly `name` (names are case-sensitive), or none.
  Element FirstChild(std::string_view name) const;
  // The child elements in document order; empty for none.
  std::vector<Element> Children() const;
  // The character data of the element and all its descendants, CDATA sections included, in
  // document order (the DOM's text content); empty for none.
  std::string Text() const;

 private:
  friend class Document;
  Element(const detail::Tree* tree, std::uint32_t index) : tree_(tree), index_(index) {}
  const detail::Tree* tree_ = nullptr;
  std::uint32_t index_ = 0;
};

// What a load accepts; anything beyond is refused.
struct Limits {
  std::size_t max_bytes = 16u << 20;  // size of the file
  int max_depth = 64;                 // levels of elements, the document element being 1
  std::size_t max_elements = 200000;  // elements in the whole document
};

class Document {
 public:
  Document();
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;

  // Replaces the document by the XML file at `path`; true on success. On failure the
  // document is empty and error() says why.
  bool Load(const std::string& path, const Limits& limits = {});
  // The same for a document held in memory.
  bool LoadFromBytes(std::string_view bytes, const Limits& limits = {});

  // The document element; none when the document is empty.
  Element Root() const;
  // Why the last load failed; empty after a successful one.
  const std::string& error() const { return error_; }

 private:
  std::unique_ptr<detail::Tree> tree_;
  std::string error_;
};

}  // namespace xml
