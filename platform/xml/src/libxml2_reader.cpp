#include "libxml2_reader.h"

#include <cstdint>
#include <vector>

#include "libxml2_calls.h"

namespace xml::detail {
namespace {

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
    Libxml2Calls().StopParser(static_cast<xmlParserCtxtPtr>(ctx));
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
    const std::size_t name_begin = tree_->text.size();
    if (prefix) {
      tree_->text += AsText(prefix);
      tree_->text += ':';
    }
    tree_->text += AsText(localname);
    open_.push_back(tree_->AddElement(open_.empty() ? kNoChild : open_.back(), name_begin));
  }

  void Text(std::string_view text) {
    if (!error_.empty() || open_.empty() || open_.back() == kNoElement) return;
    Segment& piece = tree_->OpenText(open_.back());
    tree_->text += text;
    tree_->Extend(piece);
  }

  static std::string_view AsText(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

  static constexpr std::uint32_t kNoElement = UINT32_MAX;
  const Limits& limits_;
  Tree* tree_;
  std::vector<std::uint32_t> open_;  // the elements open, innermost last
  bool doctype_ = false;
  std::string error_;
};

std::string ParserMessage(xmlParserCtxtPtr ctxt) {
  const xmlError* e = Libxml2Calls().CtxtGetLastError(ctxt);
  if (!e || !e->message) return "malformed XML";
  std::string message = e->message;
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return "line " + std::to_string(e->line) + ": " + message;
}

}  // namespace

bool ReadWithLibxml2(std::string_view bytes, const Limits& limits, Tree* tree, std::string* error) {
  const Libxml2& lib = Libxml2Calls();
  xmlParserCtxtPtr ctxt = lib.NewParserCtxt();
  if (!ctxt) {
    *error = "out of memory";
    return false;
  }
  Builder builder(limits, tree);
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
  xmlDocPtr doc = lib.CtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                     nullptr, options);
  bool ok = false;
  if (builder.doctype()) {
    *error = "document type declarations are refused";
  } else if (!doc || !ctxt->wellFormed) {
    *error = ParserMessage(ctxt);
  } else if (tree->nodes.empty()) {
    *error = "no document element";
  } else if (!builder.error().empty()) {
    *error = builder.error();
  } else {
    ok = true;
  }
  if (doc) lib.FreeDoc(doc);
  lib.FreeParserCtxt(ctxt);
  return ok;
}

}  // namespace xml::detail
