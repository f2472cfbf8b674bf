// The parsing settings of a Parser (the keys of an import template) as they stand in its
// settings collection. Reading a key adds it at its default when it is missing; a stored
// value that does not convert to the key's type raises its conversion error. Every helper
// raises ComError.
#pragma once

#include <string>

#include "base/collection.h"
#include "textimport/cell_index.h"

namespace tessaronlib {

inline constexpr char kDataFormat[] = "DataFormat";
inline constexpr char kDelimitTab[] = "DelimitTab";
inline constexpr char kDelimitSpace[] = "DelimitSpace";
inline constexpr char kDelimitSemiColon[] = "DelimitSemiColon";
inline constexpr char kDelimitColon[] = "DelimitColon";
inline constexpr char kDelimitComma[] = "DelimitComma";
inline constexpr char kDelimitForwardSlash[] = "DelimitForwardSlash";
inline constexpr char kDelimitBackSlash[] = "DelimitBackSlash";
inline constexpr char kDelimitOtherChars[] = "DelimitOtherChars";
inline constexpr char kStartLineIndex[] = "StartLineIndex";
inline constexpr char kEndLineIndex[] = "EndLineIndex";
inline constexpr char kSkipLinesChar[] = "SkipLinesChar";

// Booleans are stored as VT_BOOL and read TRUE for any non-zero value.
bool ReadBoolSetting(ICollection* settings, const char* key);
void WriteBoolSetting(ICollection* settings, const char* key, bool value);
LONG ReadLongSetting(ICollection* settings, const char* key);
void WriteLongSetting(ICollection* settings, const char* key, LONG value);
BYTE ReadByteSetting(ICollection* settings, const char* key);
void WriteByteSetting(ICollection* settings, const char* key, BYTE value);
std::string ReadTextSetting(ICollection* settings, const char* key);
void WriteTextSetting(ICollection* settings, const char* key, const std::string& value);

// What Parse takes from the settings.
struct ParseSettings {
  Delimiters::Choice delimiters;
  LineRange lines;
};

// Every key, read in the order of the settings table (adding those that are missing).
ParseSettings ReadParseSettings(ICollection* settings);

}  // namespace tessaronlib
