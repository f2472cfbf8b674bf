/*
 * Answers each ILanguage call by reading the document and the settings through source_ afresh, so
 * a detached object or a reloaded file shows at once. Root and LanguageSettings are the two read
 * paths, the getters hand results out through Answer, and the dispatch table maps them to script
 * names and ids.
 */
#include "shell/language_object.h"

#include <algorithm>
#include <vector>

#include "base/type_library.h"
#include "com/error_info.h"
#include "common/base_calls.h"
#include "text/json_string.h"

namespace tessaron {
namespace {

constexpr std::string_view kSections[] = {"Messages", "Warnings", "Errors"};

// A JSON object of `elements`' texts by name, the first of a name counting; `keep` picks
// the elements.
template <class Keep>
void AppendTexts(std::string& out, const std::vector<xml::Element>& elements, Keep keep) {
  out += '{';
  std::vector<std::string_view> seen;
  for (const xml::Element& e : elements) {
    // Elements failing `keep`, and later elements whose name is already in `seen`, are skipped;
    // for A, B, A the output is {"A":…,"B":…} with the first A's text.
    if (!keep(e) || std::find(seen.begin(), seen.end(), e.Name()) != seen.end()) continue;
    // A comma goes before every written entry but the first, so skipped elements leave no stray
    // commas.
    if (!seen.empty()) out += ',';
    seen.push_back(e.Name());
    text::AppendJsonString(e.Name(), &out);
    out += ':';
    text::AppendJsonString(e.Text(), &out);
  }
  out += '}';
}

template <class T>
HRESULT Answer(T* out, T value) {
  if (!out) return E_POINTER;
  *out = std::move(value);
  return S_OK;
}

}  // namespace

bool IsMessageSection(std::string_view name) {
  return std::find(std::begin(kSections), std::end(kSections), name) != std::end(kSections);
}

xml::Element LanguageObject::Root() const {
  return source_.document ? source_.document->Root() : xml::Element();
}

ComPtr<ICollection> LanguageObject::LanguageSettings() const {
  const ComPtr<ICollection> settings = source_.settings ? source_.settings() : nullptr;
  return settings ? base_calls::FindChild(settings.get(), Variant("Language")) : nullptr;
}

HRESULT LanguageObject::GetString(const std::string& key, std::string* out) {
  // A message section's name answers "" rather than that section's text, keeping GetString to the
  // plain texts.
  return Answer(out, IsMessageSection(key) ? std::string() : Root().FirstChild(key).Text());
}

HRESULT LanguageObject::GetText(const std::string& section, const std::string& key,
                                const std::string& p1, const std::string& p2, const std::string& p3,
                                std::string* out) {
  const xml::Element message =
      IsMessageSection(section) ? Root().FirstChild(section).FirstChild(key) : xml::Element();
  return Answer(out, message ? FillPlaceholders(message.Text(), p1, p2, p3) : std::string());
}

HRESULT LanguageObject::get_Current(std::string* out) {
  std::string name;
  if (const auto language = LanguageSettings()) {
    // Any failed conversion answers "".
    if (VariantToString(base_calls::Peek(language.get(), Variant("Current")), &name) != S_OK) {
      name.clear();
    }
  }
  return Answer(out, std::move(name));
}

HRESULT LanguageObject::get_Choices(ICollection** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return ComBoundary(ILanguage::kIid, "Tessaron.Language", [&] {
    const auto language = LanguageSettings();
    const auto choices =
        language ? base_calls::FindChild(language.get(), Variant("Choices")) : nullptr;
    ComPtr<ICollection> copy;
    // The choices are cloned so that changes to the returned collection do not reach the settings;
    // with no choices a new empty collection is returned.
    if (choices)
      Check<ICollection>(choices->Clone(copy.put()));
    else
      copy = base_calls::Create<ICollection>(base::kClsidCollection);
    *out = copy.detach();
    return S_OK;
  });
}

HRESULT LanguageObject::get_AllTexts(std::string* out) {
  const xml::Element root = Root();
  const std::vector<xml::Element> top = root.Children();
  std::string json = "{\"Texts\":";
  // Top-level elements named like a section are left out here, since each section gets its own
  // object below.
  AppendTexts(json, top, [](const xml::Element& e) { return !IsMessageSection(e.Name()); });
  for (const std::string_view section : kSections) {
    json += ',';
    text::AppendJsonString(section, &json);
    json += ':';
    AppendTexts(json, root.FirstChild(section).Children(),
                [](const xml::Element&) { return true; });
  }
  json += '}';
  return Answer(out, std::move(json));
}

const DispatchTable<ILanguage>& GetDispatchTable(ILanguage*) {
  using I = ILanguage;
  static const DispatchTable<I> table{
      DispMethod<&I::GetString>("GetString", 1), DispMethod<&I::GetText>("GetText", 2),
      DispGet<&I::get_Current>("Current", 3),    DispGet<&I::get_Choices>("Choices", 4),
      DispGet<&I::get_AllTexts>("AllTexts", 5),
  };
  return table;
}

}  // namespace tessaron
