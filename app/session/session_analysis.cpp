// The full analysis run: every measurement matched to the continuous record and the
// stage-area table, the table of matched measurements handed to a new FlowAnalyzer, and its
// outcome written for the Analysis page; the clearing of earlier results; and the flow
// equation of a fitted method.
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/base_calls.h"
#include "session/page_calls.h"
#include "session/session.h"
#include "statvane/flow_analyzer.h"
#include "statvane/type_library.h"

namespace tessaron {

using namespace base_calls;
using namespace page_calls;

namespace {

// One column bound for a run: the column and all its values in the unit the matching needs,
// fetched once; the stored values themselves where that unit is their own.
struct ColumnBinding {
  ComPtr<ISampleColumn> column;
  ColumnView data;  // no keeper when the table has no such column
  bool Bound() const { return data.keeper != nullptr; }
  bool Valid(LONG row) const { return (data.mask[static_cast<std::size_t>(row)] & 1) != 0; }
  double operator[](LONG row) const { return data.values[static_cast<std::size_t>(row)]; }
  MaskedValues Masked() const { return {data.values, data.mask}; }
};

ColumnBinding BindColumn(ISampleTable* table, const std::string& name, const std::string& unit) {
  ColumnBinding binding;
  binding.column = FindColumn(table, name);
  if (binding.column) binding.data = ViewColumn(binding.column.get(), unit);
  return binding;
}

// The working table 0 of the page's Results; raises E_POINTER when there is none.
ComPtr<ISampleTable> RequireResultsTable(CSession& session, const char* page) {
  ComPtr<IAnalysisData> p = Require<IAnalysisData>(session.GetPage(page).get());
  return Require<ISampleTable>(ResultsTable(p.get()).get());
}

}  // namespace

struct CSession::AnalysisInputs {
  LONG measurement_count = 0;
  ColumnBinding time;       // InstantaneousQ "Time", days
  ColumnBinding duration;   // InstantaneousQ "Duration", s
  ColumnBinding discharge;  // InstantaneousQ "TotalDischarge", m^3/s
  ColumnBinding continuous_time;
  ColumnBinding continuous_groups;  // ContinuousQ "GroupNumber": the first row of each source
  ColumnBinding stage;
  ColumnBinding velocity;
  ColumnBinding table_stage;
  ColumnBinding table_area;
  std::optional<MeasurementMatcher> matcher;
  std::string caption;  // the language text of "ContinuousQ"
};

int CSession::ClearAnalysisResults() {
  ComPtr<IAnalysisData> analysis = Require<IAnalysisData>(GetPage("Analysis").get());
  const LONG sources = SourceCount(analysis.get());
  for (LONG i = 0; i < sources; ++i) {
    VARIANT_BOOL deleted = VARIANT_FALSE;
    Check<IAnalysisData>(analysis->DeleteSourceByIndex(0, &deleted));
  }
  EmptySession(Require<IDataSession>(analysis_data_session_.get()).get());
  // The fitted tables and the summary of data since removed go too: what the pages show
  // belongs to the latest pass.
  EmptySession(ResultsOf(analysis.get()).get());
  return 1;
}

bool CSession::MatchMeasurement(LONG row, const AnalysisInputs& inputs,
                                MatchedMeasurement* result) {
  // A measurement needs a valid time, duration and discharge. A row with none of them
  // valid is no measurement (the closing row that imports of earlier versions added, or a
  // row screened out by its time) and is left out without a word.
  const std::pair<const ColumnBinding*, const char*> needed[] = {
      {&inputs.time, "Time"},
      {&inputs.duration, "Duration"},
      {&inputs.discharge, "TotalDischarge"}};
  std::string invalid;
  std::size_t invalid_count = 0;
  for (const auto& [binding, name] : needed) {
    if (binding->Valid(row)) continue;
    invalid += (invalid_count++ == 0 ? "" : ", ") + std::string(name);
  }
  if (invalid_count == std::size(needed)) return false;
  if (invalid_count > 0) {
    SetStepStatus("Analysis", 0, "InvalidMeasurementValues", "", DateToText(inputs.time[row]),
                  invalid, std::to_string(row + 1));
    return false;
  }
  const MatchResult match =
      inputs.matcher->Match(inputs.time[row], inputs.duration[row], inputs.discharge[row]);
  switch (match.outcome) {
    case MatchOutcome::kMatched:
      *result = match.values;
      return true;
    case MatchOutcome::kNoMatchingData:
      SetStepStatus("Analysis", 0, "NoMatchingDataForMeasurement", "", inputs.caption,
                    DateToText(match.message_time));
      return false;
    case MatchOutcome::kStageExceedsLimits:
      SetStepStatus("Analysis", 0, "StageDataExceedsLimits", "", DateToText(match.message_time));
      return false;
  }
  return false;
}

int CSession::RunFullAnalysis() {
  ComPtr<IAnalysisData> analysis = Require<IAnalysisData>(GetPage("Analysis").get());
  ClearAnalysisResults();
  ComPtr<ISampleTable> stage_area = RequireResultsTable(*this, "Stage-Area");
  ComPtr<ISampleTable> continuous = RequireResultsTable(*this, "ContinuousQ");
  ComPtr<ISampleTable> measurements = RequireResultsTable(*this, "InstantaneousQ");

  AnalysisInputs in;
  in.measurement_count = RowCount(measurements.get());
  if (in.measurement_count <= 0) return 0;
  in.time = BindColumn(measurements.get(), "Time", "");
  in.duration = BindColumn(measurements.get(), "Duration", "s");
  in.discharge = BindColumn(measurements.get(), "TotalDischarge", "m^3/s");
  ComPtr<ISampleColumn> group_number = FindColumn(measurements.get(), "GroupNumber");
  in.continuous_time = BindColumn(continuous.get(), "Time", "");
  in.continuous_groups = BindColumn(continuous.get(), "GroupNumber", "");
  in.stage = BindColumn(continuous.get(), "Stage", "m");
  in.velocity = BindColumn(continuous.get(), "VelocityX", "m/s");
  in.table_stage = BindColumn(stage_area.get(), "Stage", "m");
  in.table_area = BindColumn(stage_area.get(), "Area", "m2");
  for (const ColumnBinding* b : {&in.time, &in.duration, &in.discharge, &in.continuous_time,
                                 &in.stage, &in.velocity, &in.table_stage, &in.table_area}) {
    if (!b->Bound()) return 0;
  }
  // The record's extent (its smallest and largest valid time) comes with the matcher's one
  // pass over the times.
  in.matcher.emplace(ContinuousRecord{in.continuous_time.Masked(), in.stage.Masked(),
                                      in.velocity.Masked(), in.continuous_groups.data.mask},
                     StageAreaCurve{in.table_stage.data.values, in.table_area.data.values});
  in.caption = GetString("ContinuousQ");

  // The matched measurements, column by column; a measurement left out marks its
  // "GroupNumber" invalid, a matched one valid.
  std::vector<double> number, time, duration, discharge, area, stage, mean_velocity, velocity;
  std::optional<ColumnData> groups;
  if (group_number) groups = ReadColumn(group_number.get());
  for (LONG i = 0; i < in.measurement_count; ++i) {
    MatchedMeasurement m;
    const bool matched = MatchMeasurement(i, in, &m);
    if (groups) {
      BYTE& mask = groups->mask[static_cast<std::size_t>(i)];
      mask = static_cast<BYTE>((mask & ~1) | (matched ? 1 : 0));
    }
    if (!matched) continue;
    number.push_back(static_cast<double>(number.size() + 1));
    time.push_back(in.time[i]);
    duration.push_back(in.duration[i]);
    discharge.push_back(m.total_discharge);
    area.push_back(m.area);
    stage.push_back(m.stage);
    mean_velocity.push_back(m.mean_velocity);
    velocity.push_back(m.velocity_x);
  }
  if (groups) WriteColumn(group_number.get(), groups->values, groups->mask);
  ComPtr<ISampleTable> table = TableFromColumns({{{"SampleNumber", "", "LONG"}, number},
                                                 {{"Time", "", "VariantDate"}, time},
                                                 {{"Duration", "s"}, duration},
                                                 {{"TotalDischarge", "cms"}, discharge},
                                                 {{"Area", "m2"}, area},
                                                 {{"Stage", "m"}, stage},
                                                 {{"MeanVelocity", "m/s"}, mean_velocity},
                                                 {{"VelocityX", "m/s"}, velocity}});

  // The new columns are shown as their display settings say (so that the session stores
  // them back unchanged), and those that come from a column as that column; the mean
  // velocity as the index velocity, under its own user name.
  ApplyDisplaySettings(table.get());
  CopyColumnFormat(in.velocity.column.get(), RequireColumn(table.get(), "VelocityX").get());
  ComPtr<ISampleColumn> mean = RequireColumn(table.get(), "MeanVelocity");
  CopyColumnFormat(in.velocity.column.get(), mean.get());
  if (ComPtr<ICollection> settings =
          columns_ ? FindChild(columns_.get(), Variant("MeanVelocity")) : nullptr) {
    ComPtr<ICollection> properties;
    Check<ISampleColumn>(mean->get_Properties(properties.put()));
    const Variant user_name = Peek(settings.get(), Variant("UserName"));
    Put(Require<ICollection>(properties.get()).get(), "UserName",
        user_name.IsEmpty() ? Variant("") : user_name);
  }
  CopyColumnFormat(in.stage.column.get(), RequireColumn(table.get(), "Stage").get());
  CopyColumnFormat(in.discharge.column.get(), RequireColumn(table.get(), "TotalDischarge").get());

  ComPtr<IDataSession> fitted = ResultsOf(analysis.get());
  auto analyzer = Create<IFlowAnalyzer>(statvane::kClsidFlowAnalyzer);
  Check<IFlowAnalyzer>(analyzer->put_MeasurementsDataSession(fitted.As<IDispatch>().get()));
  Check<IFlowAnalyzer>(
      analyzer->put_ResultsDataSession(analysis_data_session_.As<IDispatch>().get()));
  VARIANT_BOOL ok = VARIANT_FALSE;
  Check<IFlowAnalyzer>(analyzer->ComputeRegressions(table.As<IDispatch>().get(),
                                                    continuous.As<IDispatch>().get(), &ok));
  // Taken after the run: the analyzer empties the session at its start.
  ComPtr<ICollection> info = InfoOf(ResultsOf(analysis.get()).get());
  if (ok != VARIANT_FALSE) {
    WriteAnalysisInformation(table.get(), info.get());
    return 1;
  }
  std::string p1, p2, p3, key;
  Check<IFlowAnalyzer>(analyzer->get_Error(&p1, &p2, &p3, &key));
  ComPtr<ICollection> error = Child(info.get(), "Error");
  Put(error.get(), "ErrorCode", Variant(key));
  const struct {
    const char* name;
    const std::string& value;
  } params[] = {{"Param1", p1}, {"Param2", p2}, {"Param3", p3}};
  for (const auto& p : params) {
    if (!p.value.empty()) Put(error.get(), p.name, Variant(p.value));
  }
  return 0;
}

void CSession::WriteAnalysisInformation(ISampleTable* measurements, ICollection* info) {
  ComPtr<ICollection> summary = EmptiedSummary(info);
  ComPtr<IAnalysisData> continuous = Require<IAnalysisData>(GetPage("ContinuousQ").get());
  if (const LONG used = FirstUsedSource(continuous.get()); used >= 0) {
    ComPtr<ICollection> source =
        InfoOf(Require<IDataSession>(SourceSession(continuous.get(), used).get()).get());
    Put(summary.get(), "Instrument", Get(source.get(), "Instrument", Variant("")));
    Put(summary.get(), "SerialNumber", Get(source.get(), "SerialNumber", Variant("")));
    Put(summary.get(), "SystemElevation", Get(source.get(), "SystemElevation", Variant(0.0)));
  }
  ComPtr<ICollection> parameters = Child(summary.get(), "Parameters");
  const LONG rows = RowCount(measurements);
  AddInformationEntry(parameters.get(), "SampleNumber", "SampleCount", "# Samples",
                      std::to_string(rows));
  if (ComPtr<ISampleColumn> time = FindColumn(measurements, "Time")) {
    double first = 0.0, last = 0.0;
    Check<ISampleColumn2>(Require<ISampleColumn2>(time.get())->GetMinMax(0, rows, &first, &last));
    AddInformationEntry(parameters.get(), "Time", "StartDate", "Start Date",
                        SummaryDateText(first));
    AddInformationEntry(parameters.get(), "Time", "EndDate", "End Date", SummaryDateText(last));
  }
  for (const char* column : {"Stage", "VelocityX", "TotalDischarge"}) {
    AddColumnRangeEntry(measurements, parameters.get(), column);
  }
}

int CSession::PutFlowEquationFromAnalysis(const std::string& method) {
  ComPtr<IAnalysisData> analysis = Require<IAnalysisData>(GetPage("Analysis").get());
  ComPtr<ISampleTable> table;
  Check<IDataSession>(ResultsOf(analysis.get())->get_Item(Variant(method), table.put()));
  if (!table) return 0;
  ComPtr<ICollection> properties;
  Check<ISampleTable>(table->get_Properties(properties.put()));
  ComPtr<ICollection> coefficients = Child(
      Child(Require<ICollection>(properties.get()).get(), "AnalysisResults").get(), "Coefficients");
  double c[3] = {0.0, 0.0, 0.0};
  const LONG count = std::min<LONG>(ItemCount(coefficients.get()), 3);
  for (LONG i = 0; i < count; ++i) {
    Check<ICollection>(VariantToDouble(Peek(coefficients.get(), Variant(i)), &c[i]));
  }
  Check<IFlowData>(Require<IFlowData>(flow_data_.get())->PutFlowEquation(c[1], c[0], c[2]));
  return 1;
}

}  // namespace tessaron
