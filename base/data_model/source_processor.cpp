// SourceProcessor: the Base source processor, which prepares a data session's working table
// from its raw table.
#include "data_model/data_session_object.h"
#include "data_model/multi_dual_object.h"
#include "data_model/source_processor_object.h"

#include "base/data_session.h"
#include "com/error_info.h"

namespace base {

// Replaces the session's first table with a clone of its raw table at index 0. SetFirstTable runs
// only after the clone succeeds, so any error leaves the session as it was.
HRESULT SourceProcessor::Process(IDataSession* session) {
  // Only Base's own DataSession is accepted; a null session or any other IDataSession
  // implementation fails with E_INVALIDARG.
  auto* s = dynamic_cast<DataSession*>(session);
  if (!s) {
    return ReportError(ISourceProcessor::kIid, "not a Base data session", E_INVALIDARG,
                       "Base.SourceProcessor");
  }
  ComPtr<ISampleTable> raw;
  // The returned HRESULT is not checked; a missing table shows up as raw staying null.
  s->get_RawItem(0, raw.put());
  if (!raw) {
    return ReportError(ISourceProcessor::kIid, "the data session has no raw table", E_INVALIDARG,
                       "Base.SourceProcessor");
  }
  ComPtr<ISampleTable> working;
  if (const HRESULT hr = raw->Clone(-1, working.put()); FAILED(hr)) return hr;
  s->SetFirstTable(std::move(working));
  return S_OK;
}

}  // namespace base

const DispatchTable<ISourceProcessor>& GetDispatchTable(ISourceProcessor*) {
  // Built on the first call and returned on every later one; maps the name "Process" to
  // ISourceProcessor::Process.
  static const DispatchTable<ISourceProcessor> table{
      DispMethod<&ISourceProcessor::Process>("Process", 1),
  };
  return table;
}
