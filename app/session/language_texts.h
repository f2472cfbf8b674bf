// LanguageTexts: the plain texts of the program's language file, as the session layer asks
// for them (captions that the step messages carry). The shell implements it over its
// language document; a session without one (null) takes every text as empty.
#pragma once

#include <string>

namespace tessaron {

class LanguageTexts {
 public:
  // The text of `key` in the current language; "" when the language file has none.
  virtual std::string GetString(const std::string& key) const = 0;

 protected:
  ~LanguageTexts() = default;
};

}  // namespace tessaron
