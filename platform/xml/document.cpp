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

// Builds the tree from the parser's events as it reads, so that no tree of the parser's own
// is built and copied. After the first bound exceeded it builds nothing more; the parse goes
// on, so that a malformed document is reported as such whatever its size.
class Builder {
 public:
  Builder(const Limits& limits, Tree* tree) : limits_(limits), tree_(tree) {}

  // Handlers for the parser's events; `ctx` is the parser context, whose _private is the
  // Builder.
  static void StartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                           const xmlChar*, int, const xmlChar**, int, int, const xmlChar**) {
    Of(ctx).Start(localname, prefix);
  }
  static void EndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    Builder& b = Of(ctx);
    if (!b.open_.empty()) b.open_.pop_back();
  }
  static void Characters(void* ctx, const xmlChar* text, int length) {
    Of(ctx).Text(std::string_view(reinterpret_cast<const char*>(text), length));
  }
  // A document type declaration stops the parser before any of its declarations is read.
  static void RefuseDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    Of(ctx).doctype_ = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
  }

  bool doctype() const { return doctype_; }
  // Why the tree is incomplete; empty when no bound was exceeded.
  const std::string& error() const { return error_; }

 private:
  static Builder& Of(void* ctx) {
    return *static_cast<Builder*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
  }

  void Start(const xmlChar* localname, const xmlChar* prefix) {
    if (!error_.empty() || (!open_.empty() && open_.back() == kNoElement)) {
      open_.push_back(kNoElement);  // below an element not built: nothing is
      return;
    }
    if (open_.size() + 1 > static_cast<std::size_t>(limits_.max_depth)) {
      error_ = "elements are nested more than " + std::to_string(limits_.max_depth) + " deep";
    } else if (tree_->nodes.size() >= limits_.max_elements) {
      error_ = "more than " + std::to_string(limits_.max_elements) + " elements";
    }
    if (!error_.empty() || (open_.empty() && !tree_->nodes.empty())) {
      open_.push_back(kNoElement);
      return;
    }
    const auto self = static_cast<std::uint32_t>(tree_->nodes.size());
    Node& node = tree_->nodes.emplace_back();
    if (prefix) node.name = std::string(AsText(prefix)) + ":";
    node.name += AsText(localname);
    if (!open_.empty()) {
      Node& parent = tree_->nodes[open_.back()];
      parent.children.push_back(self);
      parent.content.push_back({self, {}});
    }
    open_.push_back(self);
  }

  void Text(std::string_view text) {
    if (!error_.empty() || open_.empty() || open_.back() == kNoElement) return;
    auto& content = tree_->nodes[open_.back()].content;
    if (!content.empty() && content.back().child == detail::kNoChild) {
      content.back().text += text;
    } else {
      content.push_back({detail::kNoChild, std::string(text)});
    }
  }

  static std::string_view AsText(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

  static constexpr std::uint32_t kNoElement = UINT32_MAX;
  const Limits& limits_;
  Tree* tree_;
  std::vector<std::uint32_t> open_;  // the elements open, innermost last
  bool doctype_ = false;
  std::string error_;
};

// The start tags in `bytes` (a few more when comments or CDATA sections hold some), at most
// `most`: the node list is allocated once, not grown through copies of itself.
std::size_t StartTags(std::string_view bytes, std::size_t most) {
  std::size_t count = 0;
  for (std::size_t at = bytes.find('<'); at != std::string_view::npos && count < most;
       at = bytes.find('<', at + 1)) {
    const char next = at + 1 < bytes.size() ? bytes[at + 1] : '/';
    if (next != '/' && next != '!' && next != '?') ++count;
  }
  return count;
}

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
  auto tree = std::make_unique<Tree>();
  tree->nodes.reserve(StartTags(bytes, limits.max_elements));
  Builder builder(limits, tree.get());
  ctxt->_private = &builder;
  xmlSAXHandler* sax = ctxt->sax;
  sax->internalSubset = Builder::RefuseDoctype;
  sax->startElementNs = Builder::StartElement;
  sax->endElementNs = Builder::EndElement;
  // Character data of every kind, white space included, is text; comments and processing
  // instructions are left out.
  sax->characters = Builder::Characters;
  sax->ignorableWhitespace = Builder::Characters;
  sax->cdataBlock = Builder::Characters;
  sax->comment = nullptr;
  sax->processingInstruction = nullptr;
  // No network, no entity substitution, no DTD loading or defaulted attributes; the parser
  // keeps its own depth and size guards (no XML_PARSE_HUGE).
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                    nullptr, options);
  bool ok = false;
  if (builder.doctype()) {
    error_ = "document type declarations are refused";
  } else if (!doc || !ctxt->wellFormed) {
    error_ = ParserMessage(ctxt);
  } else if (tree->nodes.empty()) {
    error_ = "no document element";
  } else if (!builder.error().empty()) {
    error_ = builder.error();
  } else {
    BuildIndexes(tree.get());
    tree_ = std::move(tree);
    ok = true;
  }
  if (doc) xmlFreeDoc(doc);
  xmlFreeParserCtxt(ctxt);
  return ok;
}

}  // namespace xml
