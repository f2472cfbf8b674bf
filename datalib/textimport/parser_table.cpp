// Parser: the sample table of the last parse, by the column formats of the settings.
#include "textimport/parser_object.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "base/type_library.h"
#include "com/error_info.h"
#include "common/base_calls.h"
#include "textimport/import_rows.h"
#include "textimport/parser_settings.h"

namespace tessaronlib {
namespace {

constexpr char kSource[] = "TessaronLib.Parser";

// The formats of parsed columns 0 to n - 1: the settings' first children named "1" to "n",
// those missing added empty at the end in column order, as a lookup of each by name adds
// them. One pass over the settings, so that a line of many cells costs no more per cell.
std::vector<ComPtr<ICollection>> FormatsOf(ICollection* settings, std::size_t columns) {
  std::vector<ComPtr<ICollection>> formats(columns);
  LONG count = 0;
  Check<ICollection>(settings->get_Count(&count));
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ICollection> child;
    const HRESULT hr = settings->get_Child(Variant(i), child.put());
    Check<ICollection>(hr);
    if (hr != S_OK || !child) continue;
    std::string name;
    Check<ICollection>(settings->get_Name(i, &name));
    // Only the plain decimal text of a position names a format ("01" does not).
    std::size_t position = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), position);
    if (ec != std::errc() || end != name.data() + name.size() || name.front() == '0' ||
        position == 0 || position > columns || formats[position - 1]) {
      continue;
    }
    formats[position - 1] = std::move(child);
  }
  for (std::size_t k = 0; k < columns; ++k) {
    if (formats[k]) continue;
    formats[k] = base_calls::Create<ICollection>(base::kClsidCollection);
    Check<ICollection>(settings->AddChild(formats[k].get()));
    Check<ICollection>(settings->get_Count(&count));
    Check<ICollection>(settings->put_Name(count - 1, std::to_string(k + 1)));
  }
  return formats;
}

bool AnyColumnFormatted(const std::vector<ComPtr<ICollection>>& formats) {
  for (const ComPtr<ICollection>& format : formats) {
    const std::string field = ReadTextSetting(format.get(), "FieldName");
    ReadTextSetting(format.get(), "DisplayName");
    const std::string unit = ReadTextSetting(format.get(), "UnitName");
    if (!field.empty() || !unit.empty()) return true;
  }
  return false;
}

}  // namespace

ComPtr<ISampleTable> Parser::BuildTable(bool check_headers) {
  const CellIndex& parsed = parsed_->cells();
  if (const auto wide = parsed.too_wide_line()) {
    SetTooManyColumns(*wide);
    return nullptr;
  }
  if (parsed.columns() == 0) {
    SetError("ParserNoColumnsToParse");
    return nullptr;
  }
  if (parsed.ColumnLength(0) == 0) {
    SetError("ParserNoSamplesToParse");
    return nullptr;
  }
  const std::vector<ComPtr<ICollection>> formats = FormatsOf(settings_.get(), parsed.columns());
  if (check_headers && !AnyColumnFormatted(formats)) {
    SetError("ParserNoFormattedColumns");
    return nullptr;
  }

  std::vector<base_calls::ColumnSpec> layout{{"SampleNumber", "", "LONG"}};
  TableSources sources;
  for (std::size_t k = 0; k < parsed.columns(); ++k) {
    ICollection* format = formats[k].get();
    std::string field = ReadTextSetting(format, "FieldName");
    std::string unit = ReadTextSetting(format, "UnitName");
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

  // The rows are written straight into one array per table column, each of which then
  // becomes its column whole: neither the arrays nor the table's rows are cleared first.
  const std::size_t most = parsed.ColumnLength(0);
  std::vector<ComPtr<IDoubleArray>> arrays;
  for (std::size_t c = 0; c < layout.size(); ++c) {
    arrays.push_back(base_calls::MakeArrayForOverwrite(most));
  }
  RowColumns out;
  out.sample_numbers = base_calls::ArrayData(arrays.front().get());
  for (std::size_t c = 0; c < sources.values.size(); ++c) {
    out.values.push_back(base_calls::ArrayData(arrays[c + 1].get()));
  }
  out.times = base_calls::ArrayData(arrays.back().get());
  // The rows are read from an index of their own, whose memory goes back to the system as
  // they are passed, so that the cells are not held beside the whole table; a later look at
  // the columns cuts the lines again.
  std::optional<CommaNumberCell> comma_number;
  const auto count = static_cast<LONG>(ImportRows(*parsed_->Take(), sources, out, &comma_number));
  if (comma_number) {
    // Read up to its comma, the number would be another: the file is refused, not guessed at.
    SetError("ParserDecimalComma", std::to_string(comma_number->line + 1), comma_number->text,
             std::to_string(comma_number->column + 1));
    return nullptr;
  }
  ComPtr<ISampleTable> table = base_calls::MakeTable(layout);
  base_calls::AddRowsForOverwrite(table.get(), count);
  // By position: two value columns may share a name. Every value taken is valid.
  for (std::size_t c = 0; c < arrays.size(); ++c) {
    Check<IDoubleArray>(arrays[c]->Size(count));
    const std::span<BYTE> mask = base_calls::ArrayMask(arrays[c].get());
    std::fill(mask.begin(), mask.end(), BYTE{1});
    base_calls::MoveIntoColumn(base_calls::ColumnAt(table.get(), static_cast<LONG>(c)).get(),
                               arrays[c].get());
  }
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
