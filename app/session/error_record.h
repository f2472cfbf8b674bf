// The last error of a reader or a session: a message key of the language file's "Errors"
// section and the three texts that replace its "%1", "%2" and "%3".
#pragma once

#include <string>

namespace tessaron {

struct ErrorRecord {
  std::string key;
  std::string param1;
  std::string param2;
  std::string param3;
  friend bool operator==(const ErrorRecord&, const ErrorRecord&) = default;
};

}  // namespace tessaron
