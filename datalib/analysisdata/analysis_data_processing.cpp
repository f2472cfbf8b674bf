// AnalysisData::ProcessSourceData: the working table rebuilt from the raw table, then the
// source's "Processing" rules: value transforms ("TransformValue") and screening
// ("ScreenValue"). Every column is read and written whole; screening only clears validity.
#include "analysisdata/analysis_data_object.h"

#include <string>

#include "analysisdata/analysis_data_values.h"
#include "analysisdata/source_rules.h"
#include "base/type_library.h"
#include "common/base_calls.h"
#include "common/variant_date.h"
#include "text/ascii.h"

namespace tessaronlib {

using namespace base_calls;

namespace {

// Every bit except bit 0 (0xFE for a BYTE); Invalidate passes it along with a value of 0.
constexpr BYTE kAllButValid = static_cast<BYTE>(~BYTE{1});

// The match ignores case, so a column named "TIME" or "time" also gets date thresholds and
// whole-row screening.
bool IsTime(const std::string& column_name) { return text::EqualsIgnoreCase(column_name, "Time"); }

bool Has(ICollection* c, const char* name) {
  VARIANT_BOOL exists = VARIANT_FALSE;
  // Any nonzero VARIANT_BOOL counts as present, not only VARIANT_TRUE.
  Check<ICollection>(c->Exists(Variant(name), &exists));
  return exists != VARIANT_FALSE;
}

ComPtr<ICollection> RuleChild(ICollection* parent, const char* name) {
  // A rule that Has reports but that is a plain value rather than a collection ends up here as
  // null and ends the call with E_POINTER.
  auto child = FindChild(parent, name);
  if (!child)
    throw ComError(E_POINTER, IAnalysisData::kIid, std::string("no rule \"") + name + "\"");
  return child;
}

double ReadDouble(ICollection* c, const char* name, double default_value) {
  return ToDouble(Get(c, name, Variant(default_value)), name);
}

// A date part: a 16-bit unsigned integer (doubles truncate toward zero).
std::int32_t DatePart(ICollection* c, const char* name) {
  const double v = ReadDouble(c, name, 0.0);
  // Written as a negation so that NaN, which fails both comparisons, is rejected too. The bounds
  // accept -0.9 (which truncates to 0) and 65535.9 (which truncates to 65535), but reject a Day of
  // -1.
  if (!(v > -1.0 && v < 65536.0)) {
    throw ComError(DISP_E_OVERFLOW, IAnalysisData::kIid,
                   std::string("\"") + name + "\" is not a 16-bit unsigned integer");
  }
  return static_cast<std::int32_t>(v);
}

// The automation date of a date collection; 0.0 when its parts form no valid date.
double ReadDateFromCollection(ICollection* c) {
  // Each part is range-checked before any date is built, so a bad part throws rather than
  // producing 0.0.
  const std::int32_t year = DatePart(c, "Year"), month = DatePart(c, "Month"),
                     day = DatePart(c, "Day"), hour = DatePart(c, "Hour"),
                     minute = DatePart(c, "Minute"), second = DatePart(c, "Second");
  // For example, Month 13 yields 0.0, which is earlier than every real time, so a GreaterThan on
  // it matches every row.
  return MakeVariantDate(year, month, day, hour, minute, second);
}

// A threshold of a rule child: for "Time" the rule's date collection, else its `item`.
double Threshold(ICollection* rule, bool time, const char* item) {
  return time ? ReadDateFromCollection(rule) : ReadDouble(rule, item, 0.0);
}

// The three conditions are read independently and may be combined; a condition that is absent
// leaves the ScreenRule field at its default.
ScreenRule ReadScreenRule(ICollection* rules, bool time) {
  ScreenRule rule;
  if (Has(rules, "LowerThan")) {
    rule.lower_than = Threshold(RuleChild(rules, "LowerThan").get(), time, "Threshold");
  }
  if (Has(rules, "GreaterThan")) {
    rule.greater_than = Threshold(RuleChild(rules, "GreaterThan").get(), time, "Threshold");
  }
  if (Has(rules, "Between")) {
    auto between = RuleChild(rules, "Between");
    // For times, Lower and Upper must be child date collections; for numbers they are plain items
    // that default to 0.0.
    const double lower = time ? ReadDateFromCollection(RuleChild(between.get(), "Lower").get())
                              : ReadDouble(between.get(), "Lower", 0.0);
    const double upper = time ? ReadDateFromCollection(RuleChild(between.get(), "Upper").get())
                              : ReadDouble(between.get(), "Upper", 0.0);
    // The range is stored as read, without swapping, so a Lower of 3.0 above an Upper of -3.0
    // matches no row.
    rule.between = ScreenRule::Range{lower, upper};
  }
  return rule;
}

// With `shown`, the display unit is used, falling back to the storage unit when there is none. The
// result is an empty name when the format has neither.
std::string UnitName(ISampleColumn* column, bool shown) {
  ComPtr<IColumnFormat> format;
  Check<ISampleColumn>(column->get_Format(format.put()));
  if (!format) throw ComError(E_POINTER, ISampleColumn::kIid, "the column has no format");
  ComPtr<IUnit> unit;
  if (shown) Check<IColumnFormat>(format->get_DisplayUnit(unit.put()));
  if (!unit) Check<IColumnFormat>(format->get_Unit(unit.put()));
  std::string name;
  if (unit) Check<IUnit>(unit->get_Name(&name));
  return name;
}

void TransformColumn(ICollection* rules, ISampleColumn* raw, ISampleColumn* working) {
  const std::string name = ColumnName(raw);
  // The rule is looked up by the raw column's name; a column with no rule keeps the working values
  // it already has.
  auto rule = FindChild(rules, name);
  if (!rule) return;
  ValueTransform t;
  // The defaults (0, 1, 0) form the identity. Quadratic 1 with Slope 0 maps -2.0 to 4.0.
  t.quadratic = ReadDouble(rule.get(), "Quadratic", 0.0);
  t.slope = ReadDouble(rule.get(), "Slope", 1.0);
  t.offset = ReadDouble(rule.get(), "Offset", 0.0);
  // Transforms work in the storage unit, unlike screening, which works in the unit shown.
  const std::string unit = UnitName(raw, false);
  ColumnData values = ReadColumn(raw, unit);
  if (IsTime(name)) {
    // Times move in days and keep the working column's own validity.
    ColumnData own = ReadColumn(working, unit);
    // Keeping the working column's validity needs both tables to have the same row count.
    if (own.values.size() != values.values.size()) {
      throw ComError(E_INVALIDARG, IAnalysisData::kIid,
                     "the working \"" + name + "\" has not the raw table's rows");
    }
    // Raw values are copied over the working buffer, so the offset is applied to the raw times
    // each run and never compounds across repeated calls.
    std::copy(values.values.begin(), values.values.end(), own.values.begin());
    values = std::move(own);
  }
  TransformValues(values.values, t);
  // Written back in the same unit it was read in, so no conversion happens in between.
  Check<ISampleColumn>(working->PutValues(unit, values.array.get()));
}

// Clears bit 0 of the mask of rows [run.first, run.first + run.count) of `column`.
void Invalidate(ISampleColumn* column, const std::vector<RowRun>& runs) {
  for (const RowRun& run : runs) {
    Check<ISampleColumn>(column->SetMaskRange(run.first, run.count, 0, kAllButValid));
  }
}

void ScreenColumn(ISampleTable* table, ICollection* rules, ISampleColumn* column) {
  const std::string name = ColumnName(column);
  auto rule_child = FindChild(rules, name);
  if (!rule_child) return;
  const bool time = IsTime(name);
  // For a time column, the thresholds come from date collections instead of numbers.
  const ScreenRule rule = ReadScreenRule(rule_child.get(), time);
  // Values are compared as the column shows them.
  const ColumnData values = ReadColumn(column, UnitName(column, true));
  // Thresholds include their own value: GreaterThan 1.5 over {0.0, 1.4, 1.5, 2.0, -0.1} matches
  // rows 2 and 3.
  const std::vector<RowRun> runs = MatchingRuns(values.values, rule);
  // No match means no mask is written at all.
  if (runs.empty()) return;
  if (!time) {
    Invalidate(column, runs);
    return;
  }
  // A screened time screens its whole row.
  const LONG columns = ColumnCount(table);
  for (LONG i = 0; i < columns; ++i) Invalidate(ColumnAt(table, i).get(), runs);
}

}  // namespace

HRESULT AnalysisData::ProcessSourceData(LONG index) {
  const SourceEntry* source = Source(index);
  // An index with no source is not an error; nothing is processed.
  if (!source) return S_OK;
  // Boundary turns a thrown ComError into the returned HRESULT, with error info whose source is
  // the page.
  return Boundary([&] {
    IDataSession* session = source->session.get();
    auto processor = base_calls::Create<ISourceProcessor>(base::kClsidSourceProcessor);
    if (FAILED(processor->Process(session))) GetErrorInfo();  // its answer is not examined
    // Child creates an empty "Processing" when it is missing, so the source always has one
    // afterwards.
    auto processing = Child(InfoOf(session).get(), "Processing");

    // Transforms run before screening, so screening compares the transformed values.
    if (auto rules = FindChild(processing.get(), "TransformValue")) {
      if (auto working = TableAt(session, 0)) {
        // Returning here leaves the whole lambda, so an empty table also skips screening.
        if (RowCount(working.get()) < 1) return S_OK;
        ComPtr<ISampleTable> raw;
        Check<IDataSession>(session->get_RawItem(0, raw.put()));
        if (!raw) throw ComError(E_POINTER, IDataSession::kIid, "the source has no raw table");
        // Columns are paired by position rather than name, and the count comes from the working
        // table. A position missing on either side is skipped.
        const LONG columns = ColumnCount(working.get());
        for (LONG i = 0; i < columns; ++i) {
          ComPtr<ISampleColumn> raw_column, working_column;
          Check<ISampleColumns>(
              Require<ISampleColumns>(raw.get())->get_Item(Variant(i), raw_column.put()));
          Check<ISampleColumns>(
              Require<ISampleColumns>(working.get())->get_Item(Variant(i), working_column.put()));
          if (raw_column && working_column) {
            TransformColumn(rules.get(), raw_column.get(), working_column.get());
          }
        }
      }
    }

    if (auto rules = FindChild(processing.get(), "ScreenValue")) {
      // The working table is fetched again rather than reusing the one from the transform block.
      if (auto working = TableAt(session, 0)) {
        if (RowCount(working.get()) < 1) return S_OK;
        const LONG columns = ColumnCount(working.get());
        for (LONG i = 0; i < columns; ++i) {
          ScreenColumn(working.get(), rules.get(), ColumnAt(working.get(), i).get());
        }
      }
    }
    return S_OK;
  });
}

}  // namespace tessaronlib
