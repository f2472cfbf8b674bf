// IParser: the delimited-text parser (class Parser, kClsidParser). Read holds a file as its
// lines, Parse cuts the lines into columns of cells by the delimiters of the settings, and
// GetSampleTable makes a sample table of the cells by the column formats of the settings.
//
// The settings are one collection whose keys are those of an import template: "DataFormat",
// "DelimitTab", "DelimitSpace", "DelimitSemiColon", "DelimitColon", "DelimitComma",
// "DelimitForwardSlash", "DelimitBackSlash" (booleans, TRUE for any non-zero value),
// "DelimitOtherChars" (further delimiters; only ASCII characters count), "StartLineIndex" and
// "EndLineIndex" (the lines parsed, from 0, inclusive), "SkipLinesChar" (lines starting with
// this Windows-1252 character are skipped; 0 skips none), and one child per formatted column
// named by its position from 1 with "FieldName", "DisplayName" and "UnitName". The settings
// properties read their key (adding it at its default when missing) and write it; a stored
// value that does not convert fails with the conversion's error.
//
// Failures of Read and GetSampleTable keep an error record (GetError), replaced by each new
// error and never cleared: "UnableToOpenFile" and "UnableToReadFile" (parameter 1 the path),
// "ParserNoColumnsToParse", "ParserNoSamplesToParse", "ParserNoFormattedColumns",
// "ParserDecimalComma".
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"

struct IParser : IDispatch {
  static constexpr IID kIid = MakeGuid("{B18D76BC-46C9-4090-A54B-19518E20858C}");

  // dispid 1. Settings "DelimitTab".
  virtual HRESULT get_DelimitTab(VARIANT_BOOL* out) = 0;
  virtual HRESULT put_DelimitTab(VARIANT_BOOL value) = 0;
  // dispid 2. Settings "DelimitSpace": the space delimits, and spaces after any delimiter are
  // skipped.
  virtual HRESULT get_DelimitSpace(VARIANT_BOOL* out) = 0;
  virtual HRESULT put_DelimitSpace(VARIANT_BOOL value) = 0;
  // dispid 3. Settings "DelimitSemiColon".
  virtual HRESULT get_DelimitSemiColon(VARIANT_BOOL* out) = 0;
  virtual HRESULT put_DelimitSemiColon(VARIANT_BOOL value) = 0;
  // dispid 4. Settings "DelimitColon".
  virtual HRESULT get_DelimitColon(VARIANT_BOOL* out) = 0;
  virtual HRESULT put_DelimitColon(VARIANT_BOOL value) = 0;
  // dispid 5. Settings "DelimitComma".
  virtual HRESULT get_DelimitComma(VARIANT_BOOL* out) = 0;
  virtual HRESULT put_DelimitComma(VARIANT_BOOL value) = 0;
  // dispid 6. Settings "DelimitOtherChars".
  virtual HRESULT get_DelimitOthers(std::string* out) = 0;
  virtual HRESULT put_DelimitOthers(const std::string& value) = 0;
  // dispid 7. Holds the file `path` as its lines and empties the columns; "EndLineIndex"
  // becomes the last line's index (-1 for an empty file) and FilePath the path. A UTF-8
  // byte-order mark and zero bytes at the end are dropped; a line that is not UTF-8 is read
  // as Windows-1252. FALSE, with the lines, columns and FilePath as they were, for a path
  // that is missing or no regular file ("UnableToOpenFile") and for a failed read, a zero
  // byte before the end or a file over 2 GiB ("UnableToReadFile").
  virtual HRESULT Read(const std::string& path, VARIANT_BOOL* result) = 0;
  // dispid 8. Replaces the columns by the cells of lines "StartLineIndex" to "EndLineIndex"
  // (clamped to the lines read; none when the first lies above the last). Every line taken
  // is a row; its k-th cell goes into column k. A cell is the longest run without a
  // delimiter; an empty one is " "; a delimiter at the line's end adds no cell. TRUE.
  virtual HRESULT Parse(VARIANT_BOOL* result) = 0;
  // dispid 9. The path of the last file read.
  virtual HRESULT get_FilePath(std::string* out) = 0;
  virtual HRESULT put_FilePath(const std::string& value) = 0;
  // dispid 10. Settings "StartLineIndex".
  virtual HRESULT get_StartLineIndex(LONG* out) = 0;
  virtual HRESULT put_StartLineIndex(LONG value) = 0;
  // dispid 11. Settings "SkipLinesChar".
  virtual HRESULT get_SkipLinesCharacter(BYTE* out) = 0;
  virtual HRESULT put_SkipLinesCharacter(BYTE value) = 0;
  // dispid 12. The settings collection itself. Put holds the given collection (not a copy)
  // and sets its "EndLineIndex" to the last line read; an object that is no collection is
  // E_INVALIDARG, with the settings as they were.
  virtual HRESULT get_Settings(IDispatch** out) = 0;
  virtual HRESULT put_Settings(IDispatch* settings) = 0;
  // dispid 13. Settings "DataFormat" (kept, not used).
  virtual HRESULT get_DataFormat(LONG* out) = 0;
  virtual HRESULT put_DataFormat(LONG value) = 0;
  // dispid 14. A new sample table of the columns: "SampleNumber", a "DOUBLE" column for each
  // column whose format has a "UnitName" (named by its "FieldName", in that unit), and
  // "Time" ("VariantDate") from the columns whose "FieldName" is "Year", "Month", "Day",
  // "Hour", "Minute", "Second", "YearMonthDay" or "HourMinute". Formats missing from the
  // settings are created empty. A row is taken when every value cell starts with a number
  // (after blanks, in the system's grammar: "12abc" is 12, "n/a", "nan", "inf" and "1e999"
  // are none); the rows are ordered by the value column named exactly SortByParameter when
  // there is one (stably, by number), else kept in file order, and numbered by their place
  // in that order from 1, counting rows not taken. A date or time part outside 0 to 65535,
  // or parts that make no valid date, give Time 0.0. With `check_headers` TRUE a parse
  // without any formatted column gives null and "ParserNoFormattedColumns"; no columns
  // "ParserNoColumnsToParse". A value cell of any row whose digits a comma and a digit follow
  // ("12,5", "1,234": a number the comma would cut) gives null and "ParserDecimalComma" (the
  // line from 1, the cell, the column from 1).
  virtual HRESULT GetSampleTable(VARIANT_BOOL check_headers, IDispatch** table) = 0;
  // dispid 15. The columns of the last parse: a read-only collection of one unnamed child per
  // column, each holding its cells as unnamed texts (UTF-8) in row order. It always shows
  // the current parse; members that would change it are E_ACCESSDENIED, and Clone answers a
  // Base collection with the same items.
  virtual HRESULT get_Columns(IDispatch** out) = 0;
  // dispid 16. Settings "EndLineIndex".
  virtual HRESULT get_EndLineIndex(LONG* out) = 0;
  virtual HRESULT put_EndLineIndex(LONG value) = 0;
  // dispid 17. The error key, with its three parameters in the arguments.
  virtual HRESULT GetError(std::string* param1, std::string* param2, std::string* param3,
                           std::string* key) = 0;
  // dispid 18. Settings "DelimitForwardSlash".
  virtual HRESULT get_DelimitForwardSlash(VARIANT_BOOL* out) = 0;
  virtual HRESULT put_DelimitForwardSlash(VARIANT_BOOL value) = 0;
  // dispid 19. Settings "DelimitBackSlash".
  virtual HRESULT get_DelimitBackSlash(VARIANT_BOOL* out) = 0;
  virtual HRESULT put_DelimitBackSlash(VARIANT_BOOL value) = 0;
  // dispid 20. The value column GetSampleTable orders the rows by; empty for file order.
  virtual HRESULT get_SortByParameter(std::string* out) = 0;
  virtual HRESULT put_SortByParameter(const std::string& value) = 0;
  // Lets go of the file read and its last parse, as an import does once it holds its table:
  // afterwards there are no lines and no columns (until the next Read); the settings, the
  // file path and the error stay. Not on the dispatch face.
  virtual HRESULT Free() = 0;
};

// The dispatch face of IParser, with the interface's fixed dispatch identifiers.
const DispatchTable<IParser>& GetDispatchTable(IParser*);
