#include "com/connection_point.h"

#include <algorithm>

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = events_;
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  // An event interface is a dispatch interface: what a sink answers for it is an IDispatch.
  ComPtr<IDispatch> d;
  if (FAILED(sink->QueryInterface(events_, d.put_void())) || !d) d = QueryAs<IDispatch>(sink);
  if (!d) return CONNECT_E_CANNOTCONNECT;
  *cookie = next_cookie_++;
  sinks_.emplace_back(*cookie, std::move(d));
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  const auto it = std::find_if(sinks_.begin(), sinks_.end(),
                               [cookie](const auto& s) { return s.first == cookie; });
  if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
  // Release after erasing: the sink's destructor may call back into this point.
  ComPtr<IDispatch> sink = std::move(it->second);
  sinks_.erase(it);
  return S_OK;
}

void ConnectionPoint::Fire(DISPID id, std::span<Variant> args) {
  // A copy, so that sinks may advise or unadvise while the event runs; a sink removed by an
  // earlier one in this round is not called. The point keeps itself alive for the round, in
  // case a sink releases the object that owns it.
  const ComPtr<ConnectionPoint> self(this);
  const auto sinks = sinks_;
  for (const auto& [cookie, sink] : sinks) {
    const DWORD c = cookie;
    const bool still_advised =
        std::any_of(sinks_.begin(), sinks_.end(), [c](const auto& s) { return s.first == c; });
    if (still_advised) sink->Invoke(id, DISPATCH_METHOD, args, nullptr);
  }
}
