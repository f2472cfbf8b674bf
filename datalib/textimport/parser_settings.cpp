/*
 * Moves parser settings between typed C++ values and the variants of a settings collection. Every
 * reader goes through ReadAs with a default of its own type, so a missing key comes back as false,
 * 0, byte 0 or an empty string. A stored value of another type is converted, and if conversion
 * fails a ComError is thrown. ReadParseSettings gathers the delimiter flags, the extra delimiter
 * text and the line range with its skip character into one ParseSettings for parsing.
 */
#include "textimport/parser_settings.h"

#include "common/base_calls.h"

namespace tessaronlib {
namespace {

// The value of `key` (stored at `default_value` when missing) converted to type `vt`.
Variant ReadAs(ICollection* settings, const char* key, const Variant& default_value, VARTYPE vt) {
  const Variant v = base_calls::Get(settings, key, default_value);
  // A value already of the requested type is returned with no conversion.
  if (v.vt() == vt) return v;
  Variant converted;
  // For example, the text "3" stored under a LONG key converts to 3, while text that is not a
  // number fails here.
  if (const HRESULT hr = VariantChangeType(&converted, v, vt); FAILED(hr)) {
    throw ComError(hr, ICollection::kIid,
                   std::string("the setting \"") + key + "\" holds a value of another type");
  }
  return converted;
}

}  // namespace

bool ReadBoolSetting(ICollection* settings, const char* key) {
  return ReadAs(settings, key, Variant(false), VT_BOOL).boolVal() != VARIANT_FALSE;
}
void WriteBoolSetting(ICollection* settings, const char* key, bool value) {
  base_calls::Put(settings, key, Variant(value));
}

LONG ReadLongSetting(ICollection* settings, const char* key) {
  return ReadAs(settings, key, Variant(LONG{0}), VT_I4).lVal();
}
void WriteLongSetting(ICollection* settings, const char* key, LONG value) {
  base_calls::Put(settings, key, Variant(value));
}

BYTE ReadByteSetting(ICollection* settings, const char* key) {
  return ReadAs(settings, key, Variant::UI1(0), VT_UI1).bVal();
}
void WriteByteSetting(ICollection* settings, const char* key, BYTE value) {
  base_calls::Put(settings, key, Variant::UI1(value));
}

std::string ReadTextSetting(ICollection* settings, const char* key) {
  return ReadAs(settings, key, Variant(""), VT_BSTR).bstrVal();
}
void WriteTextSetting(ICollection* settings, const char* key, const std::string& value) {
  base_calls::Put(settings, key, Variant(value));
}

ParseSettings ReadParseSettings(ICollection* settings) {
  ParseSettings s;
  ReadLongSetting(settings, kDataFormat);  // kept for templates; parsing does not use it
  Delimiters::Choice& d = s.delimiters;
  d.tab = ReadBoolSetting(settings, kDelimitTab);
  d.space = ReadBoolSetting(settings, kDelimitSpace);
  d.semicolon = ReadBoolSetting(settings, kDelimitSemiColon);
  d.colon = ReadBoolSetting(settings, kDelimitColon);
  d.comma = ReadBoolSetting(settings, kDelimitComma);
  d.forward_slash = ReadBoolSetting(settings, kDelimitForwardSlash);
  d.back_slash = ReadBoolSetting(settings, kDelimitBackSlash);
  // The key is "DelimitOtherChars", which differs from the dispatch property's name
  // "DelimitOthers".
  d.others = ReadTextSetting(settings, kDelimitOtherChars);
  s.lines.first = ReadLongSetting(settings, kStartLineIndex);
  // A missing EndLineIndex reads as 0.
  s.lines.last = ReadLongSetting(settings, kEndLineIndex);
  s.lines.skip_character = ReadByteSetting(settings, kSkipLinesChar);
  return s;
}

}  // namespace tessaronlib
