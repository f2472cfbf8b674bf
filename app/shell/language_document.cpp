/*
 * Wraps the parsed language file and its lookups, and fills numbered placeholders in message
 * texts.
 */
#include "shell/language_document.h"

namespace tessaron {
namespace {

void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

bool LanguageDocument::Load(const std::string& path) {
  if (!document_.Load(path)) return false;
  path_ = path;
  return true;
}

xml::Element LanguageDocument::Root() const {
  const xml::Element root = document_.Root();
  return root && root.Name() == "root" ? root : xml::Element();
}

std::string LanguageDocument::PlainText(std::string_view key) const {
  return Root().FirstChild(key).Text();
}

std::string FillPlaceholders(std::string text, const std::string& p1, const std::string& p2,
                             const std::string& p3) {
  // Later passes do see earlier replacements: with p1 "%2" and p2 "x", "%1" ends as "x".
  ReplaceAll(text, "%1", p1);
  ReplaceAll(text, "%2", p2);
  ReplaceAll(text, "%3", p3);
  return text;
}

}  // namespace tessaron
