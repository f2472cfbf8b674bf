// Display units: the column settings written back when a session closes, the entries of
// the pages' information summaries, and the report user stage kept in metres.
#include "base/type_library.h"
#include "base/units.h"
#include "common/base_calls.h"
#include "session/column_display.h"
#include "session/session.h"

namespace tessaron {

using namespace base_calls;

namespace {

// The scale from metres into the length unit `unit`; 1 for a unit that is no length.
double MetresTo(const std::string& unit) {
  // The scale comes from converting the unit named "m" into `unit`, so "ft" gives about 3.28084; a
  // unit of another quantity makes ConversionInto throw.
  ComPtr<IUnit> metre = UnitNamed(Create<IUnitManager>(base::kClsidUnitManager).get(), "m");
  try {
    return ConversionInto(metre.get(), unit).scale;
  } catch (const ComError&) {
    // That failure's error is dropped and the scale falls back to 1, so "m/s" leaves a metre value
    // unchanged.
    DropErrorInfo();
    return 1.0;
  }
}

ComPtr<ICollection> ReportStage(ICollection* settings) {
  // The report stage is stored under "ShowStage" in the settings' nested collection Display, then
  // Analysis; both the setter and the getter reach it through here.
  return Child(Child(Require<ICollection>(settings).get(), "Display").get(), "Analysis");
}

}  // namespace

void CSession::StoreColumnDisplaySettings() {
  // Without column settings there is nowhere to write back, so nothing happens.
  if (!columns_) return;
  for (const auto& page : pages_) {
    ComPtr<IDispatch> results;
    Check<IAnalysisData>(page->get_Results(results.put()));
    auto session = QueryAs<IDataSession>(results.get());
    // Only the first table of a page's results is read; a page whose results hold no data session
    // or no table is skipped.
    ComPtr<ISampleTable> table = session ? TableAt(session.get(), 0) : nullptr;
    if (!table) continue;
    for (LONG c = 0; c < ColumnCount(table.get()); ++c) {
      ComPtr<ISampleColumn> column = ColumnAt(table.get(), c);
      // Settings are stored under the column's name, so a name found on several pages ends with
      // the settings of the last such page in `pages_`.
      Check<ICollection>(columns_->putref_Child(Variant(ColumnName(column.get())),
                                                GetColumnDisplaySettings(column.get()).get()));
    }
  }
}

void CSession::AddColumnRangeEntry(ISampleTable* table, ICollection* info,
                                   const std::string& column_name) {
  ComPtr<ISampleColumn> column = FindColumn(Require<ISampleTable>(table).get(), column_name);
  // An unknown column adds no entry.
  if (!column) return;
  double min = 0, max = 0;
  // Min and max are taken over rows 0 to the table's row count.
  Check<ISampleColumn2>(
      Require<ISampleColumn2>(column.get())->GetMinMax(0, RowCount(table), &min, &max));
  ComPtr<IColumnFormat> format;
  Check<ISampleColumn>(column->get_Format(format.put()));
  Require<IColumnFormat>(format.get());
  ComPtr<IUnit> storage, display;
  Check<IColumnFormat>(format->get_Unit(storage.put()));
  Check<IColumnFormat>(format->get_DisplayUnit(display.put()));
  // A column without a display unit is shown in its storage unit.
  const std::string unit = UnitName(Require<IUnit>(display ? display.get() : storage.get()).get());
  // Without a display unit, the default factors leave min and max in the storage unit. With one,
  // stored metres 1.0 and 2.0 shown in "ft" become about 3.28084 and 6.56168.
  const UnitFactors shown = display ? ConversionInto(storage.get(), unit) : UnitFactors{};
  // The entry is keyed by the column name, so calling again for the same column rewrites that
  // entry.
  ComPtr<ICollection> entry = Child(Require<ICollection>(info).get(), column_name);
  Put(entry.get(), "Name", Variant(column_name));
  Put(entry.get(), "Column", Variant(column_name));
  Put(entry.get(), "Unit", Variant(unit));
  Put(entry.get(), "Min", Variant(min * shown.scale + shown.offset));
  Put(entry.get(), "Max", Variant(max * shown.scale + shown.offset));
}

void CSession::AddInformationEntry(ICollection* info, const std::string& column,
                                   const std::string& key, const std::string& name,
                                   const std::string& value) {
  // The key need not match the column, as with the key "SampleCount" for the column
  // "SampleNumber".
  ComPtr<ICollection> entry = Child(Require<ICollection>(info).get(), key);
  Put(entry.get(), "Name", Variant(name));
  Put(entry.get(), "Column", Variant(column));
  Put(entry.get(), "Value", Variant(value));
}

bool CSession::SetReportUserStage(double value, const std::string& unit) {
  // The stage is kept in metres: 10 ft divided by 3.28084 gives 3.048. This always returns true.
  Put(ReportStage(settings_.get()).get(), "ShowStage", Variant(value / MetresTo(unit)));
  return true;
}

double CSession::GetReportUserStage(const std::string& unit) {
  double metres = 0.0;
  // A missing "ShowStage" reads as the default 0.0. A value that is not a number, such as "high",
  // fails the conversion and also gives 0.
  if (VariantToDouble(Get(ReportStage(settings_.get()).get(), "ShowStage", Variant(0.0)),
                      &metres) != S_OK) {
    metres = 0.0;
  }
  // Converting back, 3.048 m times 3.28084 returns 10 ft.
  return metres * MetresTo(unit);
}

}  // namespace tessaron
