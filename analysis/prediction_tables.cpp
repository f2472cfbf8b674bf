// The prediction tables of a FlowAnalyzer run: one per fitted method, in the results session.
#include "flow_analyzer_object.h"

#include <vector>

#include "base/type_library.h"
#include "base/units.h"
#include "column_statistics.h"
#include "common/base_calls.h"
#include "prediction.h"
#include "text/number.h"

namespace statvane {

using namespace base_calls;

namespace {

// Reads the items in index order 0 .. count - 1 and converts each to double. Every call's status
// goes through Check, so nothing is skipped quietly.
std::vector<double> Coefficients(ICollection* coefficients) {
  LONG count = 0;
  Check<ICollection>(coefficients->get_Count(&count));
  std::vector<double> values;
  for (LONG i = 0; i < count; ++i) {
    Variant v;
    Check<ICollection>(coefficients->get_Item(Variant(i), &v));
    double d = 0;
    Check<ICollection>(VariantToDouble(v, &d));
    values.push_back(d);
  }
  return values;
}

// Both writers call AppendRows for grid.size() rows before their first PutColumn, so each column
// is written whole, with one value per row, in "m/s".
void PutColumn(ISampleTable* table, LONG index, std::span<const double> values) {
  ComPtr<IDoubleArray> array = MakeArray(values);
  Check<ISampleColumn>(ColumnAt(table, index)->PutValues("m/s", array.get()));
}

LONG IndexOf(ISampleTable* table, const std::string& name) {
  LONG index = -1;
  Check<ISampleColumns>(QueryAs<ISampleColumns>(table)->IndexOf(name, &index));
  return index;
}

// Appends `rows` zero rows.
void AppendRows(ISampleTable* table, LONG row_size, std::size_t rows) {
  // A zero row count or a non-positive row size adds nothing. Otherwise one buffer of rows *
  // row_size zero bytes goes to AddSamples; for example, 212 rows of 32 bytes give 6784 bytes.
  if (rows == 0 || row_size <= 0) return;
  std::vector<unsigned char> zeros(rows * static_cast<std::size_t>(row_size), 0);
  Check<ISampleTable>(table->AddSamples(zeros.data(), static_cast<LONG>(zeros.size())));
}

void SetBoolOption(ISampleTable* table, const std::string& name, VARIANT_BOOL value) {
  ComPtr<ISampleColumn> column = FindColumn(table, name);
  // A column the table lacks is passed over without error.
  if (column) Check<ISampleColumn>(column->put_BoolOption(value));
}

}  // namespace

// Fills the factor and name of the unit the stage column is shown in. The stage levels are built
// in this unit, and WriteStageCurves divides by the factor to get back to metres.
void FlowAnalyzer::StageDisplayUnit(double* factor, std::string* name) {
  ComPtr<IColumnFormat> format;
  Check<ISampleColumn>(stage_->column->get_Format(format.put()));
  ComPtr<IUnit> unit;
  Check<IColumnFormat>(format->get_DisplayUnit(unit.put()));
  // No display unit: the levels are counted in the storage unit, whose factor turns the
  // stage range (in m) into it (1 for "m").
  if (!unit) Check<IColumnFormat>(format->get_Unit(unit.put()));
  *factor = 1;
  // Both outputs are reset first, so with no unit at all the caller gets factor 1 and an empty
  // name.
  name->clear();
  if (!unit) return;
  double f = 0;
  Check<IUnit>(unit->get_Factor(&f));
  // Only a positive factor replaces 1. A zero or negative one leaves 1, so level / factor in
  // WriteStageCurves never divides by zero.
  if (f > 0) *factor = f;
  Check<IUnit>(unit->get_Name(name));
}

// Builds one result table for each table in the measurements session, under the same name. It
// holds the VelocityX grid, the two prediction limits, and MeanVelocity. The stage levels and the
// grid are computed once and shared by every table.
void FlowAnalyzer::WriteResultTables(double vx_min, double vx_max, double stage_min,
                                     double stage_max) {
  double factor = 1;
  std::string unit_name;
  StageDisplayUnit(&factor, &unit_name);
  // Levels are rounded in display units. In feet, 1.23 .. 2.71 m becomes 4.035 .. 8.891 ft, which
  // gives levels 4, 6, 8, 10 at step 2.
  const StageLevels levels = NiceRange(factor, stage_min, stage_max);

  LONG tables = 0;
  Check<IDataSession>(measurements_session_->get_Count(&tables));
  for (LONG i = 0; i < tables; ++i) {
    ComPtr<ISampleTable> fitted;
    Check<IDataSession>(measurements_session_->get_Item(Variant(i), fitted.put()));
    std::string name;
    Check<ISampleTable>(fitted->get_Name(&name));
    ComPtr<ICollection> properties;
    Check<ISampleTable>(fitted->get_Properties(properties.put()));
    ComPtr<ICollection> coefficients =
        Child(Child(properties.get(), "AnalysisResults").get(), "Coefficients");

    // The name picks the writer. A table with any other name still gets its four columns, but no
    // rows, before it is added.
    const bool linear = name == "LinearRegression";
    ComPtr<ISampleTable> table = base_calls::Create<ISampleTable>(base::kClsidSampleTable);
    ComPtr<ISampleStructure> structure =
        base_calls::Create<ISampleStructure>(base::kClsidSampleStructure);
    for (const char* column : {"VelocityX", "PredictionLower", "PredictionUpper"}) {
      Check<ISampleStructure>(structure->AddColumnEx(column, "m/s", 1.0, "DOUBLE", 1));
    }
    // The stage model's MeanVelocity gets levels.count columns. WriteStageCurves fills them from
    // its first index onward, one per level.
    Check<ISampleStructure>(
        structure->AddColumnEx("MeanVelocity", "m/s", 1.0, "DOUBLE", linear ? 1 : levels.count));
    Check<ISampleTable>(table->SetStructure(structure.get(), "Samples"));
    ComPtr<ISampleLayout> layout;
    Check<ISampleTable>(table->get_Layout(layout.put()));
    LONG row_size = 0;
    // The row size comes from the layout made by SetStructure. AppendRows needs it to size the
    // zero bytes of each row.
    Check<ISampleLayout>(layout->get_RowSize(&row_size));
    Check<ISampleTable>(table->put_Name(name));

    // A null record is skipped in CopyColumnSettings, so a missing source column leaves default
    // settings.
    CopyColumnSettings(table.get(), "VelocityX", velocity_x_);
    CopyColumnSettings(table.get(), "MeanVelocity", mean_velocity_);
    CopyColumnSettings(table.get(), "PredictionLower", velocity_x_);
    CopyColumnSettings(table.get(), "PredictionUpper", velocity_x_);

    // Both writers share this grid, so each table has the same VelocityX rows.
    const std::size_t rows = GridRowCount(vx_min, vx_max);
    const std::vector<double> grid = GridValues(vx_min, rows);
    if (linear) {
      WritePredictionBands(table.get(), row_size, fitted.get(), coefficients.get(), grid);
      SetBoolOption(table.get(), "PredictionLower", VARIANT_FALSE);
      SetBoolOption(table.get(), "PredictionUpper", VARIANT_FALSE);
    } else if (name == "StageVelocityRegression") {
      WriteStageCurves(table.get(), row_size, coefficients.get(), grid, levels, factor, unit_name);
      SetBoolOption(table.get(), "PredictionLower", VARIANT_TRUE);
      SetBoolOption(table.get(), "PredictionUpper", VARIANT_TRUE);
    }
    // The table is added even when its writer answered false. In that case it has columns but no
    // rows.
    AddTable(results_session_.get(), table.get());
  }
}

// Answers false, and appends no rows, when fewer than two coefficients exist. Otherwise c[0] and
// c[1] are the intercept and slope passed to LinearPredictionBand. That call also receives n rows
// of measurements, the fit's MeanSquareError, and the mean and centred sum of squares of
// velocity_x.
bool FlowAnalyzer::WritePredictionBands(ISampleTable* table, LONG row_size, ISampleTable* fitted,
                                        ICollection* coefficients,
                                        const std::vector<double>& grid) {
  const std::vector<double> c = Coefficients(coefficients);
  if (c.size() < 2) return false;
  const LONG n = RowCount(measurements_.get());

  // s^2 is the linear fit's own mean square error, from its results tree.
  ComPtr<ICollection> properties;
  Check<ISampleTable>(fitted->get_Properties(properties.put()));
  ComPtr<ICollection> best_fit = Child(Child(properties.get(), "AnalysisResults").get(), "BestFit");
  Variant mse_value;
  // Variant(0.0) is handed to GetValue as the default for MeanSquareError.
  Check<ICollection>(best_fit->GetValue(Variant("MeanSquareError"), Variant(0.0), &mse_value));
  double mse = 0;
  Check<ICollection>(VariantToDouble(mse_value, &mse));

  // Mean and Sxx over every row, the rows the fit used.
  const ColumnStatistics vi = DescriptiveStatistics(ArrayData(velocity_x_->values.get()));
  const PredictionBand band = LinearPredictionBand(grid, c[0], c[1], static_cast<std::size_t>(n),
                                                   mse, vi.mean, vi.CentredSumOfSquares());
  // Rows come before the columns, since PutColumn writes one value per existing row.
  AppendRows(table, row_size, grid.size());
  PutColumn(table, IndexOf(table, "VelocityX"), grid);
  PutColumn(table, IndexOf(table, "MeanVelocity"), band.fitted);
  PutColumn(table, IndexOf(table, "PredictionLower"), band.lower);
  PutColumn(table, IndexOf(table, "PredictionUpper"), band.upper);
  return true;
}

// Needs three coefficients; with fewer it answers false and appends no rows. For each level j it
// writes the stage model's curve at that level into column first + j, and captions the column with
// the level to two decimals and the unit name.
bool FlowAnalyzer::WriteStageCurves(ISampleTable* table, LONG row_size, ICollection* coefficients,
                                    const std::vector<double>& grid, const StageLevels& levels,
                                    double factor, const std::string& unit_name) {
  const std::vector<double> c = Coefficients(coefficients);
  if (c.size() < 3) return false;
  AppendRows(table, row_size, grid.size());
  PutColumn(table, IndexOf(table, "VelocityX"), grid);
  const LONG first = IndexOf(table, "MeanVelocity");
  double level = levels.lower;
  for (int j = 0; j < levels.count; ++j) {
    // Levels are in display units and the model in metres. For example, 4 ft / 3.280839895 gives h
    // of about 1.219 m.
    const double h = level / factor;
    PutColumn(table, first + j, StageCurve(grid, c[0], c[1], c[2], h));
    Check<ISampleColumn>(
        ColumnAt(table, first + j)->put_Caption(text::FormatFixed(level, 2) + " " + unit_name));
    // Each next level is one step up. A flat range has count 1, so only the first column is
    // written.
    level += levels.step;
  }
  return true;
}

void FlowAnalyzer::CopyColumnSettings(ISampleTable* table, const std::string& column_name,
                                      const ColumnRecord* record) {
  ComPtr<ISampleColumn> to = FindColumn(table, column_name);
  // Nothing is copied unless both the target column and the record exist.
  if (!to || !record) return;
  CopyColumnFormat(record->column.get(), to.get());
}

}  // namespace statvane
