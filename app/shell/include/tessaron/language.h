// ILanguage: the program's language texts as page scripts see them ("Language"), read only.
// It answers from the language file loaded now, so a page that asks again after a language
// change gets the new texts.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"

struct ICollection;

namespace tessaron {

struct ILanguage : IDispatch {
  static constexpr IID kIid = MakeGuid("{7C1E5B3A-2D84-4F6B-9A17-58E0C3D94B21}");

  // dispid 1. The plain text of `key` (a child of "root" other than the three message
  // sections); "" when the file has none.
  virtual HRESULT GetString(const std::string& key, std::string* out) = 0;
  // dispid 2. The text of message `key` of `section` ("Messages", "Warnings" or "Errors")
  // with every "%1", then "%2", then "%3" replaced by p1, p2, p3; "" when the section has
  // no such key or is no message section.
  virtual HRESULT GetText(const std::string& section, const std::string& key, const std::string& p1,
                          const std::string& p2, const std::string& p3, std::string* out) = 0;
  // dispid 3. The language in use ("Language"/"Current" of the settings).
  virtual HRESULT get_Current(std::string* out) = 0;
  // dispid 4. The languages offered: a new collection of their names as unnamed values, a
  // copy of "Language"/"Choices".
  virtual HRESULT get_Choices(ICollection** out) = 0;
  // dispid 5. Every text of the file in one JSON object, for a page to read at once:
  // {"Texts": {key: text}, "Messages": {...}, "Warnings": {...}, "Errors": {...}}, the
  // first element of a name counting; empty objects without a file.
  virtual HRESULT get_AllTexts(std::string* out) = 0;
};

const DispatchTable<ILanguage>& GetDispatchTable(ILanguage*);

}  // namespace tessaron
