#include "xml/document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "fs/file_read.h"

namespace xml {
namespace detail {

inline constexpr std::uint32_t kNoChild = UINT32_MAX;

// A piece of an element's content, in document order: a child element or character data.
struct Segment {
  std::uint32_t child = kNoChild;
  std::string text;
};

struct Node {
  std::string name;
  std::vector<Segment> content;
  std::vector<std::uint32_t> children;  // child elements, in order
  // Name -> first child of that name, for elements with many children.
  std::unordered_map<std::string_view, std::uint32_t> index;
};

struct Tree {
  std::vector<Node> nodes;  // nodes[0] is the document element
};

}  // namespace detail

namespace {

using detail::Node;
using detail::Tree;

// Children below this count are searched in order; above it through the element's index.
constexpr std::size_t kIndexedChildren = 8;

struct ParseState {
  bool doctype = false;
};

// A document type declaration stops the parser before any of its declarations is read.
void RefuseDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  static_cast<ParseState*>(ctxt->_private)->doctype = true;
  xmlStopParser(ctxt);
}

std::string AsText(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

class Builder {
 public:
  Builder(const Limits& limits, Tree* tree) : limits_(limits), tree_(tree) {}

  // Copies the element `source` and its content; false with *error set when a bound is
  // exceeded.
  bool Copy(const xmlNode* source, int depth, std::string* error) {
    if (depth > limits_.max_depth) {
      *error = "elements are nested more than " + std::to_string(limits_.max_depth) + " deep";
      return false;
    }
    if (tree_->nodes.size() >= limits_.max_elements) {
      *error = "more than " + std::to_string(limits_.max_elements) + " elements";
      return false;
    }
    const auto self = static_cast<std::uint32_t>(tree_->nodes.size());
    tree_->nodes.emplace_back();
    std::string name = AsText(source->name);
    if (source->ns && source->ns->prefix) name = AsText(source->ns->prefix) + ":" + name;
    tree_->nodes[self].name = std::move(name);
    for (const xmlNode* n = source->children; n; n = n->next) {
      if (n->type == XML_ELEMENT_NODE) {
        const auto child = static_cast<std::uint32_t>(tree_->nodes.size());
        if (!Copy(n, depth + 1, error)) return false;
        tree_->nodes[self].children.push_back(child);
        tree_->nodes[self].content.push_back({child, {}});
      } else if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        auto& content = tree_->nodes[self].content;
        if (!content.empty() && content.back().child == detail::kNoChild) {
          content.back().text += AsText(n->content);
        } else {
          content.push_back({detail::kNoChild, AsText(n->content)});
        }
      }
    }
    return true;
  }

 private:
  const Limits& limits_;
  Tree* tree_;
};

// The index is built once the node list no longer moves, since it points into the names.
void BuildIndexes(Tree* tree) {
  for (Node& node : tree->nodes) {
    if (node.children.size() < kIndexedChildren) continue;
    node.index.reserve(node.children.size());
    for (const std::uint32_t c : node.children) node.index.try_emplace(tree->nodes[c].name, c);
  }
}

void AppendText(const Tree& tree, std::uint32_t index, std::string* out) {
  for (const detail::Segment& s : tree.nodes[index].content) {
    if (s.child == detail::kNoChild) {
      *out += s.text;
    } else {
      AppendText(tree, s.child, out);
    }
  }
}

std::string ParserMessage(xmlParserCtxtPtr ctxt) {
  const xmlError* e = xmlCtxtGetLastError(ctxt);
  if (!e || !e->message) return "malformed XML";
  std::string message = e->message;
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return "line " + std::to_string(e->line) + ": " + message;
}

}  // namespace

std::string_view Element::Name() const {
  if (!tree_) return {};
  return tree_->nodes[index_].name;
}

Element Element::FirstChild(std::string_view name) const {
  if (!tree_) return {};
  const Node& node = tree_->nodes[index_];
  if (!node.index.empty()) {
    const auto it = node.index.find(name);
    return it == node.index.end() ? Element() : Element(tree_, it->second);
  }
  for (const std::uint32_t c : node.children) {
    if (tree_->nodes[c].name == name) return Element(tree_, c);
  }
  return {};
}

std::vector<Element> Element::Children() const {
  std::vector<Element> children;
  if (!tree_) return children;
  for (const std::uint32_t c : tree_->nodes[index_].children) children.push_back(Element(tree_, c));
  return children;
}

std::string Element::Text() const {
  std::string text;
  if (tree_) AppendText(*tree_, index_, &text);
  return text;
}

Document::Document() = default;
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

Element Document::Root() const { return tree_ ? Element(tree_.get(), 0) : Element(); }

bool Document::Load(const std::string& path, const Limits& limits) {
  tree_.reset();
  std::string bytes;
  if (const fs::ReadResult read = fs::ReadFile(path, limits.max_bytes, &bytes); !read.ok()) {
    error_ = path + ": " +
             (read.error == fs::ReadError::kTooLarge
                  ? "larger than " + std::to_string(limits.max_bytes) + " bytes"
              : read.sys_error != 0 ? std::strerror(read.sys_error)
                                    : "not a regular file");
    return false;
  }
  if (!LoadFromBytes(bytes, limits)) {
    error_ = path + ": " + error_;
    return false;
  }
  return true;
}

bool Document::LoadFromBytes(std::string_view bytes, const Limits& limits) {
  tree_.reset();
  error_.clear();
  if (bytes.size() > limits.max_bytes) {
    error_ = "larger than " + std::to_string(limits.max_bytes) + " bytes";
    return false;
  }
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    error_ = "out of memory";
    return false;
  }
  ParseState state;
  ctxt->_private = &state;
  ctxt->sax->internalSubset = RefuseDoctype;
  // No network, no entity substitution, no DTD loading or defaulted attributes; the parser
  // keeps its own depth and size guards (no XML_PARSE_HUGE).
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                    nullptr, options);
  bool ok = false;
  if (state.doctype) {
    error_ = "document type declarations are refused";
  } else if (!doc || !ctxt->wellFormed) {
    error_ = ParserMessage(ctxt);
  } else if (const xmlNode* root = xmlDocGetRootElement(doc); !root) {
    error_ = "no document element";
  } else {
    auto tree = std::make_unique<Tree>();
    if (Builder(limits, tree.get()).Copy(root, 1, &error_)) {
      BuildIndexes(tree.get());
      tree_ = std::move(tree);
      ok = true;
    }
  }
  if (doc) xmlFreeDoc(doc);
  xmlFreeParserCtxt(ctxt);
  return ok;
}

}  // namespace xml
