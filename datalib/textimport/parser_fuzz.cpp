// Fuzzes delimited import: any bytes, read as a file by the Parser, tokenised with delimiters,
// a line range, a skip character and column formats taken from the input's first bytes, shown
// through the Columns view and made into a sample table. Nothing may crash, a refused file
// must say why, and a table never has more rows than the first column has cells.
#include "tessaronlib/parser.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/base_classes.h"
#include "base/collection.h"
#include "base/sample_table.h"
#include "com/runtime.h"
#include "tessaronlib/tessaronlib_classes.h"
#include "tessaronlib/type_library.h"

namespace {

// The input's first bytes, taken in turn; 0 once they run out.
struct Settings {
  const std::uint8_t* p;
  std::size_t left;
  std::uint8_t Next() {
    if (left == 0) return 0;
    --left;
    return *p++;
  }
};

const std::string& InputPath(const std::uint8_t* data, std::size_t size) {
  static const int fd = [] {
    CoInitialize();
    std::vector<ClassEntry> classes = base::BaseClasses();
    for (auto& c : tessaronlib::TessaronLibClasses()) classes.push_back(std::move(c));
    RegisterClassObjects(classes);
    const int fd = ::memfd_create("parser-fuzz-input", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    return fd;
  }();
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (::ftruncate(fd, 0) != 0 ||
      (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
    std::abort();
  }
  return path;
}

std::string ErrorKey(IParser* parser) {
  std::string p1, p2, p3, key;
  parser->GetError(&p1, &p2, &p3, &key);
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Settings: delimiter flags, skip character, first and last line, other delimiters, then
  // up to eight column formats, the sort column and the header check.
  Settings in{data, size < 48 ? size : 48};
  const std::uint8_t flags = in.Next();
  const std::uint8_t skip = in.Next();
  const LONG first = in.Next() % 8;
  const std::uint8_t end_line = in.Next();
  const LONG last = end_line == 0xFF ? 1 << 30 : end_line % 64;
  std::string others;
  for (int n = in.Next() % 8; n > 0; --n) others += static_cast<char>(in.Next());
  static const char* const kFields[] = {
      "Year",         "Month",      "Day",   "Hour",      "Minute", "Second",
      "YearMonthDay", "HourMinute", "Stage", "VelocityX", ""};
  static const char* const kUnits[] = {"", "m", "m/s"};
  std::vector<std::pair<const char*, const char*>> formats;
  for (int n = in.Next() % 9; n > 0; --n) {
    const std::uint8_t f = in.Next();
    formats.emplace_back(kFields[f % 11], kUnits[(f >> 4) % 3]);
  }
  const char* sort_by = kFields[in.Next() % 11];
  const bool check_headers = in.Next() & 1;
  const std::size_t used = static_cast<std::size_t>(in.p - data);

  const std::string& path = InputPath(data + used, size - used);
  ComPtr<IParser> parser = CreateComObject<IParser>(tessaronlib::kClsidParser);
  if (!parser) std::abort();
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (FAILED(parser->Read(path, &ok))) std::abort();
  if (!ok) {
    if (ErrorKey(parser.get()) != "UnableToReadFile") std::abort();
    return 0;
  }
  const auto put = [&](HRESULT (IParser::*member)(VARIANT_BOOL), int bit) {
    (parser.get()->*member)(ToVariantBool(flags & (1 << bit)));
  };
  put(&IParser::put_DelimitTab, 0);
  put(&IParser::put_DelimitSpace, 1);
  put(&IParser::put_DelimitSemiColon, 2);
  put(&IParser::put_DelimitColon, 3);
  put(&IParser::put_DelimitComma, 4);
  put(&IParser::put_DelimitForwardSlash, 5);
  put(&IParser::put_DelimitBackSlash, 6);
  parser->put_DelimitOthers(others);
  parser->put_SkipLinesCharacter(skip);
  parser->put_StartLineIndex(first);
  parser->put_EndLineIndex(last);
  parser->put_SortByParameter(sort_by);
  if (FAILED(parser->Parse(&ok)) || !ok) std::abort();

  // The first cells of each column, as a preview shows them.
  ComPtr<IDispatch> columns_disp;
  parser->get_Columns(columns_disp.put());
  auto columns = QueryAs<ICollection>(columns_disp.get());
  LONG count = 0, first_column = 0;
  columns->get_Count(&count);
  for (LONG k = 0; k < count; ++k) {
    ComPtr<ICollection> column;
    if (columns->get_Child(Variant(k), column.put()) != S_OK || !column) std::abort();
    LONG cells = 0;
    column->get_Count(&cells);
    if (k == 0) first_column = cells;
    if (cells > first_column) std::abort();
    for (LONG r = 0; r < cells && r < 4; ++r) {
      Variant v;
      if (column->get_Item(Variant(r), &v) != S_OK || v.vt() != VT_BSTR) std::abort();
    }
  }

  ComPtr<IDispatch> settings_disp;
  parser->get_Settings(settings_disp.put());
  auto settings = QueryAs<ICollection>(settings_disp.get());
  for (std::size_t i = 0; i < formats.size(); ++i) {
    ComPtr<ICollection> format;
    settings->GetOrAddChild(std::to_string(i + 1), format.put());
    format->put_Item(Variant("FieldName"), Variant(formats[i].first));
    format->put_Item(Variant("UnitName"), Variant(formats[i].second));
  }
  ComPtr<IDispatch> table_disp;
  if (FAILED(parser->GetSampleTable(ToVariantBool(check_headers), table_disp.put()))) std::abort();
  if (auto table = QueryAs<ISampleTable>(table_disp.get())) {
    LONG rows = 0;
    table->get_Count(&rows);
    if (rows > first_column) std::abort();
  } else {
    const std::string key = ErrorKey(parser.get());
    if (key != "ParserNoColumnsToParse" && key != "ParserNoFormattedColumns" &&
        key != "ParserDecimalComma") {
      std::abort();
    }
  }
  return 0;
}
