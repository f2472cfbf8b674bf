// Parser: the sample table of the last parse, by the column formats of the settings.
#include "textimport/parser_object.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "com/error_info.h"
#include "common/base_calls.h"
#include "textimport/import_rows.h"
#include "textimport/parser_settings.h"

namespace tessaronlib {
namespace {

constexpr char kSource[] = "TessaronLib.Parser";

// The format of parsed column k (from 0): the settings' child named k + 1, created empty when
// missing.
ComPtr<ICollection> FormatOf(ICollection* settings, std::size_t k) {
  return base_calls::Child(settings, std::to_string(k + 1));
}

bool AnyColumnFormatted(ICollection* settings, std::size_t columns) {
  for (std::size_t k = 0; k < columns; ++k) {
    const auto format = FormatOf(settings, k);
    const std::string field = ReadTextSetting(format.get(), "FieldName");
    ReadTextSetting(format.get(), "DisplayName");
    const std::string unit = ReadTextSetting(format.get(), "UnitName");
    if (!field.empty() || !unit.empty()) return true;
  }
  return false;
}

}  // namespace

ComPtr<ISampleTable> Parser::BuildTable(bool check_headers) {
  const std::shared_ptr<const CellIndex> cells = parsed_->cells;
  if (cells->columns() == 0) {
    SetError("ParserNoColumnsToParse");
    return nullptr;
  }
  if (cells->ColumnLength(0) == 0) {
    SetError("ParserNoSamplesToParse");
    return nullptr;
  }
  if (check_headers && !AnyColumnFormatted(settings_.get(), cells->columns())) {
    SetError("ParserNoFormattedColumns");
    return nullptr;
  }

  std::vector<base_calls::ColumnSpec> layout{{"SampleNumber", "", "LONG"}};
  TableSources sources;
  for (std::size_t k = 0; k < cells->columns(); ++k) {
    const auto format = FormatOf(settings_.get(), k);
    std::string field = ReadTextSetting(format.get(), "FieldName");
    std::string unit = ReadTextSetting(format.get(), "UnitName");
    if (!unit.empty()) {
      // The sort column is the first value column of exactly that name.
      if (!sources.sort_by && !sort_by_.empty() && field == sort_by_)
        sources.sort_by = sources.values.size();
      sources.values.push_back(k);
      layout.push_back({std::move(field), std::move(unit), "DOUBLE"});
    } else if (const auto date_field = DateFieldNamed(field)) {
      sources.dates[static_cast<std::size_t>(*date_field)] = k;
    }
  }
  layout.push_back({"Time", "", "VariantDate"});

  ImportedRows rows = ImportRows(*cells, sources);
  const auto count = static_cast<LONG>(rows.sample_numbers.size());
  ComPtr<ISampleTable> table = base_calls::MakeTable(layout, count);
  if (count == 0) return table;
  // Whole columns, by position (two value columns may share a name), through one array;
  // each column's values are freed once written.
  ComPtr<IDoubleArray> array = base_calls::MakeArray(rows.sample_numbers);
  const std::span<double> buffer = base_calls::ArrayData(array.get());
  const auto write = [&](LONG column, std::vector<double>& values) {
    std::copy(values.begin(), values.end(), buffer.begin());
    std::vector<double>().swap(values);
    Check<ISampleColumn>(base_calls::ColumnAt(table.get(), column)->PutValues("", array.get()));
  };
  write(0, rows.sample_numbers);
  for (std::size_t c = 0; c < rows.values.size(); ++c)
    write(static_cast<LONG>(c + 1), rows.values[c]);
  write(static_cast<LONG>(rows.values.size() + 1), rows.times);
  return table;
}

HRESULT Parser::GetSampleTable(VARIANT_BOOL check_headers, IDispatch** table) {
  if (!table) return E_POINTER;
  *table = nullptr;
  return ComBoundary(kIid, kSource, [&] {
    ComPtr<ISampleTable> built = BuildTable(check_headers != VARIANT_FALSE);
    if (built) *table = static_cast<IDispatch*>(built.detach());
    return S_OK;
  });
}

}  // namespace tessaronlib
