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
  // What the failure beneath said where the message alone does not (a failed call's
  // description, "out of memory"); shown after the message. Empty for most errors.
  std::string cause = {};
  friend bool operator==(const ErrorRecord&, const ErrorRecord&) = default;
};

// Within a catch block: what the exception being handled says, for an error record's cause: a
// ComError's description (else its HRESULT), "out of memory", an exception's own text, or "an
// unknown failure".
std::string CaughtCause();
