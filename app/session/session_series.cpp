// The ContinuousQ and InstantaneousQ pages: the information summaries of their sources and
// Results, and the checks of steps 2 and 3.
#include <string>

#include "common/base_calls.h"
#include "session/page_calls.h"
#include "session/session.h"
#include "text/automation_date.h"

namespace tessaron {

using namespace base_calls;
using namespace page_calls;

std::string CSession::SummaryDateText(double date) {
  return text::DateText(date, text::TimeOfDay::kAlways).value_or("");
}

void CSession::WriteSeriesInformation(IDataSession* session, bool continuous) {
  ComPtr<ICollection> summary = EmptiedSummary(InfoOf(session).get());
  ComPtr<ICollection> parameters = Child(summary.get(), "Parameters");
  ComPtr<ISampleTable> table = TableAt(session, 0);
  if (!table) return;
  const LONG rows = RowCount(table.get());
  // The times' range and valid count come from one pass over the column.
  ComPtr<ISampleColumn> time = FindColumn(table.get(), "Time");
  double min = 0.0, max = 0.0;
  LONG valid_times = 0;
  if (time) {
    Check<ISampleColumn2>(
        Require<ISampleColumn2>(time.get())->GetSummary(0, rows, &min, &max, &valid_times));
  }
  // The samples: the rows with a valid "SampleNumber". An imported table may lack that
  // column; its rows with a valid "Time" then count, which leaves out the closing row that
  // imports of earlier versions appended, as the "SampleNumber" count does; a table with
  // neither counts every row.
  ComPtr<ISampleColumn> key = FindColumn(table.get(), "SampleNumber");
  const LONG count = key ? ValidCount(key.get()) : time ? valid_times : rows;
  AddInformationEntry(parameters.get(), "SampleNumber", "SampleCount",
                      continuous ? "# Samples" : "# Measurements", std::to_string(count));
  if (time) {
    const bool dated = continuous ? count > 0 : rows > 0;
    AddInformationEntry(parameters.get(), "Time", "StartDate", "Start Date",
                        dated ? SummaryDateText(min) : " ");
    AddInformationEntry(parameters.get(), "Time", "EndDate", "End Date",
                        dated ? SummaryDateText(max) : " ");
  }
  if (continuous) {
    AddColumnRangeEntry(table.get(), parameters.get(), "Stage");
    AddColumnRangeEntry(table.get(), parameters.get(), "VelocityX");
  } else {
    AddColumnRangeEntry(table.get(), parameters.get(), "TotalDischarge");
  }
}

void CSession::WriteContinuousQInformation(IDataSession* session) {
  WriteSeriesInformation(session, true);
}

void CSession::WriteInstantaneousQInformation(IDataSession* session) {
  WriteSeriesInformation(session, false);
}

void CSession::UpdateContinuousQSourceInformation(IAnalysisData* page) {
  const LONG count = SourceCount(page);
  for (LONG i = 0; i < count; ++i) {
    WriteContinuousQInformation(Require<IDataSession>(SourceSession(page, i).get()).get());
  }
}

void CSession::UpdateInstantaneousQSourceInformation(IAnalysisData* page) {
  const LONG count = SourceCount(page);
  for (LONG i = 0; i < count; ++i) {
    WriteInstantaneousQInformation(Require<IDataSession>(SourceSession(page, i).get()).get());
  }
}

int CSession::CheckSeriesStep(const std::string& page_name, const char* caption_key,
                              const char* no_data_key, const char* const (&columns)[3],
                              const char* const (&messages)[3]) {
  const std::string caption = GetString(caption_key);
  const std::string command = "OpenFile " + page_name;
  ComPtr<IAnalysisData> page = GetPage(page_name);
  ComPtr<ISampleTable> table =
      page && SourceCount(page.get()) > 0 ? ResultsTable(page.get()) : nullptr;
  if (!table) {
    SetStepStatus(page_name, 1, no_data_key, command, caption);
    return -1;
  }
  int result = 0;
  for (int i = 0; i < 3; ++i) {
    if (FindColumn(table.get(), columns[i])) continue;
    SetStepStatus(page_name, 1, messages[i], command, caption);
    result = 1;
  }
  return result;
}

int CSession::CheckContinuousQStep() {
  return CheckSeriesStep("ContinuousQ", "ContinuousQ", "Step2NoDataFound",
                         {"Time", "Stage", "VelocityX"},
                         {"NoTimeDataFound", "NoStageDataFound", "NoVelocityDataFound"});
}

int CSession::CheckInstantaneousQStep() {
  return CheckSeriesStep("InstantaneousQ", "InstantaneousQ", "Step3NoDataFound",
                         {"Time", "Duration", "TotalDischarge"},
                         {"NoTimeDataFound", "NoDurationDataFound", "NoDischargeDataFound"});
}

}  // namespace tessaron
