// LanguageObject: ILanguage over the program's language document and settings, the object
// every page and dialog sees as "Language".
#pragma once

#include <functional>
#include <string_view>

#include "base/collection.h"
#include "com/object.h"
#include "shell/language_document.h"
#include "tessaron/language.h"

namespace tessaron {

class LanguageObject final : public DualObject<LanguageObject, ILanguage> {
 public:
  // What the object reads: the loaded document and the settings holding "Language"; both
  // are looked at on every call. A null getter's settings count as none.
  struct Source {
    const LanguageDocument* document = nullptr;
    std::function<ComPtr<ICollection>()> settings;
  };
  explicit LanguageObject(Source source) : source_(std::move(source)) {}

  // From now on the object answers as without a file and without settings (its owner is
  // going away while pages may still hold it).
  void Detach() { source_ = {}; }

  HRESULT GetString(const std::string& key, std::string* out) override;
  HRESULT GetText(const std::string& section, const std::string& key, const std::string& p1,
                  const std::string& p2, const std::string& p3, std::string* out) override;
  HRESULT get_Current(std::string* out) override;
  HRESULT get_Choices(ICollection** out) override;
  HRESULT get_AllTexts(std::string* out) override;

 private:
  xml::Element Root() const;
  ComPtr<ICollection> LanguageSettings() const;

  Source source_;
};

// Whether `name` is one of the three message sections of a language file.
bool IsMessageSection(std::string_view name);

}  // namespace tessaron
