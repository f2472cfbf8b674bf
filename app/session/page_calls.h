// Calls on a session's pages and their data sessions, shared by the session's members. Each
// raises the failing call's ComError, as common/base_calls.h does.
#pragma once

#include <string>

#include "base/collection.h"
#include "base/data_session.h"
#include "base/sample_table.h"
#include "com/com_ptr.h"
#include "tessaronlib/analysis_data.h"

namespace tessaron::page_calls {

// The page's Results session; raises E_POINTER when it has none.
ComPtr<IDataSession> ResultsOf(IAnalysisData* page);
// The first working table of the page's Results; null when there is none.
ComPtr<ISampleTable> ResultsTable(IAnalysisData* page);
LONG SourceCount(IAnalysisData* page);
// The data session of source `index`; null when there is none.
ComPtr<IDataSession> SourceSession(IAnalysisData* page, LONG index);
// The first working table of source `index`; null when it has none.
ComPtr<ISampleTable> SourceTable(IAnalysisData* page, LONG index);
bool IsUsed(IAnalysisData* page, LONG index);
// The index of the first source in use; -1 when none is.
LONG FirstUsedSource(IAnalysisData* page);
// The information collection of `session`.
ComPtr<ICollection> InfoOf(IDataSession* session);
// The child "TessaronInformation" of `info`, emptied for a new summary.
ComPtr<ICollection> EmptiedSummary(ICollection* info);

}  // namespace tessaron::page_calls
