// The last error of an object that keeps one (FlowData, the Parser, the file readers, a
// session): a message key of the language file's "Errors" section and the three texts that
// replace its "%1", "%2" and "%3". A new error replaces the record; a later success keeps it.
#pragma once

#include <string>

struct ErrorRecord {
  std::string key;
  std::string param1;
  std::string param2;
  std::string param3;
  friend bool operator==(const ErrorRecord&, const ErrorRecord&) = default;
};
