// Parser: the COM class behind IParser. The file read is held as TextLines, the last parse
// as ParsedColumns shared with the Columns view (its cell index handed to the table, and cut
// again when looked at later); the settings are a Base collection (or a template's, when
// one is applied).
#pragma once

#include "textimport/columns_view_object.h"

#include <memory>
#include <string>

#include "base/collection.h"
#include "base/sample_table.h"
#include "com/object.h"
#include "common/error_record.h"
#include "tessaronlib/parser.h"
#include "textimport/text_lines.h"

namespace tessaronlib {

class Parser : public DualObject<Parser, IParser> {
 public:
  // Creates the settings collection with every key at its default; fails when the Base
  // library cannot make it.
  HRESULT FinalConstruct();

  HRESULT get_DelimitTab(VARIANT_BOOL* out) override;
  HRESULT put_DelimitTab(VARIANT_BOOL value) override;
  HRESULT get_DelimitSpace(VARIANT_BOOL* out) override;
  HRESULT put_DelimitSpace(VARIANT_BOOL value) override;
  HRESULT get_DelimitSemiColon(VARIANT_BOOL* out) override;
  HRESULT put_DelimitSemiColon(VARIANT_BOOL value) override;
  HRESULT get_DelimitColon(VARIANT_BOOL* out) override;
  HRESULT put_DelimitColon(VARIANT_BOOL value) override;
  HRESULT get_DelimitComma(VARIANT_BOOL* out) override;
  HRESULT put_DelimitComma(VARIANT_BOOL value) override;
  HRESULT get_DelimitOthers(std::string* out) override;
  HRESULT put_DelimitOthers(const std::string& value) override;
  HRESULT Read(const std::string& path, VARIANT_BOOL* result) override;
  HRESULT Parse(VARIANT_BOOL* result) override;
  HRESULT get_FilePath(std::string* out) override;
  HRESULT put_FilePath(const std::string& value) override;
  HRESULT get_StartLineIndex(LONG* out) override;
  HRESULT put_StartLineIndex(LONG value) override;
  HRESULT get_SkipLinesCharacter(BYTE* out) override;
  HRESULT put_SkipLinesCharacter(BYTE value) override;
  HRESULT get_Settings(IDispatch** out) override;
  HRESULT put_Settings(IDispatch* settings) override;
  HRESULT get_DataFormat(LONG* out) override;
  HRESULT put_DataFormat(LONG value) override;
  HRESULT GetSampleTable(VARIANT_BOOL check_headers, IDispatch** table) override;
  HRESULT get_Columns(IDispatch** out) override;
  HRESULT get_EndLineIndex(LONG* out) override;
  HRESULT put_EndLineIndex(LONG value) override;
  HRESULT GetError(std::string* param1, std::string* param2, std::string* param3,
                   std::string* key) override;
  HRESULT get_DelimitForwardSlash(VARIANT_BOOL* out) override;
  HRESULT put_DelimitForwardSlash(VARIANT_BOOL value) override;
  HRESULT get_DelimitBackSlash(VARIANT_BOOL* out) override;
  HRESULT put_DelimitBackSlash(VARIANT_BOOL value) override;
  HRESULT get_SortByParameter(std::string* out) override;
  HRESULT put_SortByParameter(const std::string& value) override;
  HRESULT Free() override;

 private:
  HRESULT GetBool(const char* key, VARIANT_BOOL* out);
  HRESULT PutBool(const char* key, VARIANT_BOOL value);
  HRESULT GetLong(const char* key, LONG* out);
  HRESULT PutLong(const char* key, LONG value);
  // The index of the last line read, as "EndLineIndex" holds it.
  LONG LastLine() const { return static_cast<LONG>(lines_->size()) - 1; }
  void SetError(std::string key, std::string param1 = {}, std::string param2 = {},
                std::string param3 = {});
  // "ParserTooManyColumns" for a parse refused for a line of more than
  // CellIndex::kMaxColumns cells: its line number (from 1) and the bound.
  void SetTooManyColumns(std::size_t line);
  // GetSampleTable once the settings say which columns feed what.
  ComPtr<ISampleTable> BuildTable(bool check_headers);

  ComPtr<ICollection> settings_;
  std::shared_ptr<const TextLines> lines_ = std::make_shared<const TextLines>();
  std::shared_ptr<ParsedColumns> parsed_ = std::make_shared<ParsedColumns>();
  ComPtr<ICollection> columns_;  // the view of parsed_
  std::string sort_by_;
  std::string file_path_;
  ErrorRecord error_;
};

}  // namespace tessaronlib
