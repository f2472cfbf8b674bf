// The loaded language file: an XML document whose element "root" holds the message sections
// "Messages", "Warnings" and "Errors" (one element per message key) and the plain texts, one
// element per key. Keys are case-sensitive; a lookup takes the first element of its name.
#pragma once

#include <string>
#include <string_view>

#include "xml/document.h"

namespace tessaron {

class LanguageDocument {
 public:
  // Replaces the document by the file at `path`; false, leaving it empty, when the file
  // cannot be read or parsed. The path is kept only on success.
  bool Load(const std::string& path);
  // The document element when it is called "root"; none otherwise.
  xml::Element Root() const;
  // The text of the child `key` of "root"; "" when either is missing.
  std::string PlainText(std::string_view key) const;
  // The file last loaded successfully; "" before.
  const std::string& path() const { return path_; }

 private:
  xml::Document document_;
  std::string path_;
};

// `text` with every "%1" replaced by p1, then every "%2" by p2, then every "%3" by p3, each
// pass over the result of the one before.
std::string FillPlaceholders(std::string text, const std::string& p1, const std::string& p2,
                             const std::string& p3);

}  // namespace tessaron
