// The dispatch face of IParser, with the interface's dispatch identifiers.
#include "tessaronlib/parser.h"

// This overload is picked by its IParser* argument's type; the argument's value is never read, so
// a null pointer of that type is enough to select this table.
const DispatchTable<IParser>& GetDispatchTable(IParser*) {
  using I = IParser;
  // A function-local static is built once, on the first call, and C++ makes that first
  // initialisation thread-safe. A property's get and put entries share one name and dispatch
  // identifier, while Read, Parse, GetSampleTable and GetError each take a single method entry.
  // Columns (15) has only a get entry, so through dispatch it can be read but not assigned.
  // Changing an identifier here changes what late-bound callers reach under that number.
  static const DispatchTable<IParser> table{
      DispGet<&I::get_DelimitTab>("DelimitTab", 1),
      DispPut<&I::put_DelimitTab>("DelimitTab", 1),
      DispGet<&I::get_DelimitSpace>("DelimitSpace", 2),
      DispPut<&I::put_DelimitSpace>("DelimitSpace", 2),
      DispGet<&I::get_DelimitSemiColon>("DelimitSemiColon", 3),
      DispPut<&I::put_DelimitSemiColon>("DelimitSemiColon", 3),
      DispGet<&I::get_DelimitColon>("DelimitColon", 4),
      DispPut<&I::put_DelimitColon>("DelimitColon", 4),
      DispGet<&I::get_DelimitComma>("DelimitComma", 5),
      DispPut<&I::put_DelimitComma>("DelimitComma", 5),
      DispGet<&I::get_DelimitOthers>("DelimitOthers", 6),
      DispPut<&I::put_DelimitOthers>("DelimitOthers", 6),
      DispMethod<&I::Read>("Read", 7),
      DispMethod<&I::Parse>("Parse", 8),
      DispGet<&I::get_FilePath>("FilePath", 9),
      DispPut<&I::put_FilePath>("FilePath", 9),
      DispGet<&I::get_StartLineIndex>("StartLineIndex", 10),
      DispPut<&I::put_StartLineIndex>("StartLineIndex", 10),
      DispGet<&I::get_SkipLinesCharacter>("SkipLinesCharacter", 11),
      DispPut<&I::put_SkipLinesCharacter>("SkipLinesCharacter", 11),
      DispGet<&I::get_Settings>("Settings", 12),
      DispPut<&I::put_Settings>("Settings", 12),
      DispGet<&I::get_DataFormat>("DataFormat", 13),
      DispPut<&I::put_DataFormat>("DataFormat", 13),
      DispMethod<&I::GetSampleTable>("GetSampleTable", 14),
      DispGet<&I::get_Columns>("Columns", 15),
      DispGet<&I::get_EndLineIndex>("EndLineIndex", 16),
      DispPut<&I::put_EndLineIndex>("EndLineIndex", 16),
      DispMethod<&I::GetError>("GetError", 17),
      DispGet<&I::get_DelimitForwardSlash>("DelimitForwardSlash", 18),
      DispPut<&I::put_DelimitForwardSlash>("DelimitForwardSlash", 18),
      DispGet<&I::get_DelimitBackSlash>("DelimitBackSlash", 19),
      DispPut<&I::put_DelimitBackSlash>("DelimitBackSlash", 19),
      DispGet<&I::get_SortByParameter>("SortByParameter", 20),
      DispPut<&I::put_SortByParameter>("SortByParameter", 20),
  };
  // The reference stays valid for the program's lifetime, because it refers to the static table.
  return table;
}
