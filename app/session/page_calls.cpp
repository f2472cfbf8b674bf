/*
 * Wrappers over an analysis page's COM calls: each passes its HRESULT to Check with the interface
 * type and hands objects through Require, while SourceSession converts through QueryAs, whose
 * empty result SourceTable tests. Results and source sessions are reached by index, each session's
 * first table taken through TableAt.
 */
#include "session/page_calls.h"

#include "common/base_calls.h"

namespace tessaron::page_calls {

using namespace base_calls;

ComPtr<IDataSession> ResultsOf(IAnalysisData* page) {
  ComPtr<IDispatch> results;
  Check<IAnalysisData>(Require<IAnalysisData>(page)->get_Results(results.put()));
  return Require<IDataSession>(results.get());
}

ComPtr<ISampleTable> ResultsTable(IAnalysisData* page) { return TableAt(ResultsOf(page).get(), 0); }

LONG SourceCount(IAnalysisData* page) {
  LONG count = 0;
  Check<IAnalysisData>(Require<IAnalysisData>(page)->get_SourceCount(&count));
  return count;
}

ComPtr<IDataSession> SourceSession(IAnalysisData* page, LONG index) {
  ComPtr<IDispatch> session;
  Check<IAnalysisData>(Require<IAnalysisData>(page)->GetSourceSessionByIndex(index, session.put()));
  return QueryAs<IDataSession>(session.get());
}

ComPtr<ISampleTable> SourceTable(IAnalysisData* page, LONG index) {
  ComPtr<IDataSession> session = SourceSession(page, index);
  // An empty source session gives a null table instead of a call through null.
  return session ? TableAt(session.get(), 0) : nullptr;
}

bool IsUsed(IAnalysisData* page, LONG index) {
  VARIANT_BOOL used = VARIANT_FALSE;
  Check<IAnalysisData>(Require<IAnalysisData>(page)->get_UseSource(index, &used));
  return used != VARIANT_FALSE;
}

// The index of the first source whose UseSource flag is set; -1 when none is set or the count is
// not positive.
LONG FirstUsedSource(IAnalysisData* page) {
  const LONG count = SourceCount(page);
  for (LONG i = 0; i < count; ++i) {
    if (IsUsed(page, i)) return i;
  }
  return -1;
}

ComPtr<ICollection> InfoOf(IDataSession* session) {
  ComPtr<ICollection> info;
  Check<IDataSession>(Require<IDataSession>(session)->get_Info(info.put()));
  return Require<ICollection>(info.get());
}

// Clears the "TessaronInformation" child that Child returns for info and returns it, so callers
// refill an emptied summary.
ComPtr<ICollection> EmptiedSummary(ICollection* info) {
  ComPtr<ICollection> summary = Child(Require<ICollection>(info).get(), "TessaronInformation");
  Check<ICollection>(summary->Clear());
  return summary;
}

}  // namespace tessaron::page_calls
