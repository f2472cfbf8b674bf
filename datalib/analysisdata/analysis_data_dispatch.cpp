// The dispatch face of IAnalysisData, with the interface's dispatch identifiers.
#include "tessaronlib/analysis_data.h"

// Maps each IAnalysisData member to its automation name and dispatch identifier; a property's get
// and put share one identifier (Name is 2 for both), HighestGroupNumber has only a get and so is
// read-only, and the identifiers run 1 to 23 with none skipped.
const DispatchTable<IAnalysisData>& GetDispatchTable(IAnalysisData*) {
  using I = IAnalysisData;
  // Built once on the first call as a function-local static, and the same table is returned by
  // reference to every later call.
  static const DispatchTable<IAnalysisData> table{
      DispMethod<&I::MergeData>("MergeData", 1),
      DispGet<&I::get_Name>("Name", 2),
      DispPut<&I::put_Name>("Name", 2),
      DispGet<&I::get_Results>("Results", 3),
      DispPut<&I::put_Results>("Results", 3),
      DispMethod<&I::AddSource>("AddSource", 4),
      DispGet<&I::get_SourceCount>("SourceCount", 5),
      DispMethod<&I::Free>("Free", 6),
      DispMethod<&I::Save>("Save", 7),
      DispMethod<&I::Load>("Load", 8),
      DispMethod<&I::GetSourceSessionByName>("GetSourceSessionByName", 9),
      DispMethod<&I::GetSourceSessionByIndex>("GetSourceSessionByIndex", 10),
      DispGet<&I::get_SourceInfoCollection>("SourceInfoCollection", 11),
      DispPut<&I::put_SourceInfoCollection>("SourceInfoCollection", 11),
      DispGet<&I::get_SourceName>("SourceName", 12),
      DispPut<&I::put_SourceName>("SourceName", 12),
      DispGet<&I::get_Settings>("Settings", 13),
      DispPut<&I::put_Settings>("Settings", 13),
      DispMethod<&I::DeleteSourceByIndex>("DeleteSourceByIndex", 14),
      DispGet<&I::get_UseSource>("UseSource", 15),
      DispPut<&I::put_UseSource>("UseSource", 15),
      DispMethod<&I::ResetSource>("ResetSource", 16),
      DispMethod<&I::SourceIndex>("SourceIndex", 17),
      DispGet<&I::get_SourceCaption>("SourceCaption", 18),
      DispPut<&I::put_SourceCaption>("SourceCaption", 18),
      DispGet<&I::get_ResultsInfoCollection>("ResultsInfoCollection", 19),
      DispPut<&I::put_ResultsInfoCollection>("ResultsInfoCollection", 19),
      DispGet<&I::get_GroupSource>("GroupSource", 20),
      DispPut<&I::put_GroupSource>("GroupSource", 20),
      DispGet<&I::get_HighestGroupNumber>("HighestGroupNumber", 21),
      DispGet<&I::get_SourceFileName>("SourceFileName", 22),
      DispPut<&I::put_SourceFileName>("SourceFileName", 22),
      DispMethod<&I::ProcessSourceData>("ProcessSourceData", 23),
  };
  return table;
}
