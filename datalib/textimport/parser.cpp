// Parser: settings, reading and tokenising. The sample table is in parser_table.cpp.
#include "textimport/parser_object.h"

#include "base/type_library.h"
#include "com/error_info.h"
#include "common/base_calls.h"
#include "fs/file_read.h"
#include "textimport/parser_settings.h"

namespace tessaronlib {
namespace {
constexpr char kSource[] = "TessaronLib.Parser";
}

// Creates the settings collection, reads the parse settings from it, then makes the columns view
// over parsed_; if the view is not made, the call answers E_OUTOFMEMORY.
HRESULT Parser::FinalConstruct() {
  return ComBoundary(kIid, kSource, [&] {
    settings_ = base_calls::Create<ICollection>(base::kClsidCollection);
    ReadParseSettings(settings_.get());
    columns_ = ColumnsView::Create<ICollection>(parsed_, std::nullopt);
    return columns_ ? S_OK : E_OUTOFMEMORY;
  });
}

// Replaces the one record that GetError reports; nothing in this file clears it, so after a later
// success it still holds the last failure.
void Parser::SetError(std::string key, std::string param1, std::string param2, std::string param3) {
  error_ = ErrorRecord{std::move(key), std::move(param1), std::move(param2), std::move(param3)};
}

void Parser::SetTooManyColumns(std::size_t line) {
  SetError("ParserTooManyColumns", std::to_string(line + 1),
           std::to_string(CellIndex::kMaxColumns));
}

// ---- Settings properties ----

HRESULT Parser::GetBool(const char* key, VARIANT_BOOL* out) {
  // A null out pointer is refused before the boundary, so nothing is written.
  if (!out) return E_POINTER;
  return ComBoundary(kIid, kSource, [&] {
    *out = ToVariantBool(ReadBoolSetting(settings_.get(), key));
    return S_OK;
  });
}

HRESULT Parser::PutBool(const char* key, VARIANT_BOOL value) {
  return ComBoundary(kIid, kSource, [&] {
    // Any value other than VARIANT_FALSE is stored as true.
    WriteBoolSetting(settings_.get(), key, value != VARIANT_FALSE);
    return S_OK;
  });
}

HRESULT Parser::GetLong(const char* key, LONG* out) {
  if (!out) return E_POINTER;
  return ComBoundary(kIid, kSource, [&] {
    *out = ReadLongSetting(settings_.get(), key);
    return S_OK;
  });
}

HRESULT Parser::PutLong(const char* key, LONG value) {
  return ComBoundary(kIid, kSource, [&] {
    WriteLongSetting(settings_.get(), key, value);
    return S_OK;
  });
}

// Each Delimit property reads or writes one boolean setting, chosen by its key, through GetBool
// and PutBool.
HRESULT Parser::get_DelimitTab(VARIANT_BOOL* out) { return GetBool(kDelimitTab, out); }
HRESULT Parser::put_DelimitTab(VARIANT_BOOL value) { return PutBool(kDelimitTab, value); }
HRESULT Parser::get_DelimitSpace(VARIANT_BOOL* out) { return GetBool(kDelimitSpace, out); }
HRESULT Parser::put_DelimitSpace(VARIANT_BOOL value) { return PutBool(kDelimitSpace, value); }
HRESULT Parser::get_DelimitSemiColon(VARIANT_BOOL* out) { return GetBool(kDelimitSemiColon, out); }
HRESULT Parser::put_DelimitSemiColon(VARIANT_BOOL value) {
  return PutBool(kDelimitSemiColon, value);
}
HRESULT Parser::get_DelimitColon(VARIANT_BOOL* out) { return GetBool(kDelimitColon, out); }
HRESULT Parser::put_DelimitColon(VARIANT_BOOL value) { return PutBool(kDelimitColon, value); }
HRESULT Parser::get_DelimitComma(VARIANT_BOOL* out) { return GetBool(kDelimitComma, out); }
HRESULT Parser::put_DelimitComma(VARIANT_BOOL value) { return PutBool(kDelimitComma, value); }
HRESULT Parser::get_DelimitForwardSlash(VARIANT_BOOL* out) {
  return GetBool(kDelimitForwardSlash, out);
}
HRESULT Parser::put_DelimitForwardSlash(VARIANT_BOOL value) {
  return PutBool(kDelimitForwardSlash, value);
}
HRESULT Parser::get_DelimitBackSlash(VARIANT_BOOL* out) { return GetBool(kDelimitBackSlash, out); }
HRESULT Parser::put_DelimitBackSlash(VARIANT_BOOL value) {
  return PutBool(kDelimitBackSlash, value);
}

HRESULT Parser::get_DelimitOthers(std::string* out) {
  if (!out) return E_POINTER;
  return ComBoundary(kIid, kSource, [&] {
    *out = ReadTextSetting(settings_.get(), kDelimitOtherChars);
    return S_OK;
  });
}

HRESULT Parser::put_DelimitOthers(const std::string& value) {
  return ComBoundary(kIid, kSource, [&] {
    WriteTextSetting(settings_.get(), kDelimitOtherChars, value);
    return S_OK;
  });
}

// The line range and data format are LONG settings; nothing here checks their ranges.
HRESULT Parser::get_StartLineIndex(LONG* out) { return GetLong(kStartLineIndex, out); }
HRESULT Parser::put_StartLineIndex(LONG value) { return PutLong(kStartLineIndex, value); }
HRESULT Parser::get_EndLineIndex(LONG* out) { return GetLong(kEndLineIndex, out); }
HRESULT Parser::put_EndLineIndex(LONG value) { return PutLong(kEndLineIndex, value); }
HRESULT Parser::get_DataFormat(LONG* out) { return GetLong(kDataFormat, out); }
HRESULT Parser::put_DataFormat(LONG value) { return PutLong(kDataFormat, value); }

HRESULT Parser::get_SkipLinesCharacter(BYTE* out) {
  if (!out) return E_POINTER;
  return ComBoundary(kIid, kSource, [&] {
    *out = ReadByteSetting(settings_.get(), kSkipLinesChar);
    return S_OK;
  });
}

HRESULT Parser::put_SkipLinesCharacter(BYTE value) {
  return ComBoundary(kIid, kSource, [&] {
    WriteByteSetting(settings_.get(), kSkipLinesChar, value);
    return S_OK;
  });
}

// Hands the caller a reference to the settings collection itself, so its later changes reach this
// parser's settings.
HRESULT Parser::get_Settings(IDispatch** out) {
  if (!out) return E_POINTER;
  *out = settings_.As<IDispatch>().detach();
  return S_OK;
}

// Anything other than a collection is refused with E_INVALIDARG before anything changes. Otherwise
// the caller's own collection gets its EndLineIndex overwritten and becomes settings_.
HRESULT Parser::put_Settings(IDispatch* settings) {
  ComPtr<ICollection> collection = QueryAs<ICollection>(settings);
  if (!collection) {
    return ReportError(kIid, "the settings must be a collection", E_INVALIDARG, kSource);
  }
  return ComBoundary(kIid, kSource, [&] {
    // A template applied to the file read always ends at its last line.
    WriteLongSetting(collection.get(), kEndLineIndex, LastLine());
    settings_ = collection;
    return S_OK;
  });
}

// ---- Fields ----

HRESULT Parser::get_FilePath(std::string* out) {
  if (!out) return E_POINTER;
  *out = file_path_;
  return S_OK;
}

// Stored as given; Read also sets it on success.
HRESULT Parser::put_FilePath(const std::string& value) {
  file_path_ = value;
  return S_OK;
}

HRESULT Parser::get_SortByParameter(std::string* out) {
  if (!out) return E_POINTER;
  *out = sort_by_;
  return S_OK;
}

// Stored as text and not checked here.
HRESULT Parser::put_SortByParameter(const std::string& value) {
  sort_by_ = value;
  return S_OK;
}

HRESULT Parser::GetError(std::string* param1, std::string* param2, std::string* param3,
                         std::string* key) {
  // All four pointers are required; the record is copied out unchanged.
  if (!param1 || !param2 || !param3 || !key) return E_POINTER;
  *param1 = error_.param1;
  *param2 = error_.param2;
  *param3 = error_.param3;
  *key = error_.key;
  return S_OK;
}

HRESULT Parser::get_Columns(IDispatch** out) {
  if (!out) return E_POINTER;
  *out = columns_.As<IDispatch>().detach();
  return S_OK;
}

// ---- Reading and tokenising ----

HRESULT Parser::Read(const std::string& path, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  return ComBoundary(kIid, kSource, [&] {
    FileBytes bytes;
    FileBytes::LineBound bound{TextLines::kMaxLineBytes};
    if (const fs::ReadResult read = FileBytes::Read(path, TextLines::kMaxBytes, &bytes, &bound);
        !read.ok()) {
      // A too-long line takes precedence over the plain open or read error.
      if (bound.too_long_line > 0) {
        SetError("ParserLineTooLong", path, std::to_string(bound.too_long_line),
                 std::to_string(TextLines::kMaxLineBytes));
      } else {
        SetError(read.error == fs::ReadError::kCannotOpen ? "UnableToOpenFile" : "UnableToReadFile",
                 path);
      }
      return S_OK;
    }
    std::optional<TextLines> lines = TextLines::FromBytes(std::move(bytes));
    if (!lines) {
      SetError("UnableToReadFile", path);
      return S_OK;
    }
    auto held = std::make_shared<const TextLines>(std::move(*lines));
    // The end line is the last line index: 100 lines give 99, and a file with no lines gives -1.
    WriteLongSetting(settings_.get(), kEndLineIndex, static_cast<LONG>(held->size()) - 1);
    lines_ = std::move(held);
    // The old parse is dropped, so the columns view shows no columns until Parse runs again.
    parsed_->Clear();
    file_path_ = path;
    *result = VARIANT_TRUE;
    return S_OK;
  });
}

HRESULT Parser::Free() {
  // Empty lines rather than null, so a later Parse cuts an empty index; the settings and path are
  // kept.
  lines_ = std::make_shared<const TextLines>();
  parsed_->Clear();
  return S_OK;
}

HRESULT Parser::Parse(VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  return ComBoundary(kIid, kSource, [&] {
    // Settings are read afresh on each call, so property changes take effect at the next Parse.
    const ParseSettings s = ReadParseSettings(settings_.get());
    parsed_->Parse(lines_, Delimiters(s.delimiters), s.lines);
    // A line with too many columns reports false, but the new parse stays in place.
    if (const auto wide = parsed_->cells().too_wide_line()) {
      SetTooManyColumns(*wide);
      return S_OK;
    }
    *result = VARIANT_TRUE;
    return S_OK;
  });
}

}  // namespace tessaronlib
