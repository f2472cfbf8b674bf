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
  ComPtr<IUnknown> s;
  if (FAILED(sink->QueryInterface(events_, s.put_void())) || !s) {
    // What a sink answers for an event dispatch interface is an IDispatch.
    if (dispatch_events_) s = QueryAs<IDispatch>(sink);
  }
  if (!s) return CONNECT_E_CANNOTCONNECT;
  *cookie = next_cookie_++;
  sinks_.emplace_back(*cookie, std::move(s));
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  const auto it = std::find_if(sinks_.begin(), sinks_.end(),
                               [cookie](const auto& s) { return s.first == cookie; });
  if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
  // Release after erasing: the sink's destructor may call back into this point.
  ComPtr<IUnknown> sink = std::move(it->second);
  sinks_.erase(it);
  return S_OK;
}

HRESULT ConnectionPoint::Fire(DISPID id, std::span<Variant> args) {
  if (!dispatch_events_) return E_NOTIMPL;
  // A copy, so that sinks may advise or unadvise while the event runs; a sink removed by an
  // earlier one in this round is not called. The point keeps itself alive for the round, in
  // case a sink releases the object that owns it.
  const ComPtr<ConnectionPoint> self(this);
  const auto sinks = sinks_;
  HRESULT answer = S_OK;
  for (const auto& [cookie, sink] : sinks) {
    const DWORD c = cookie;
    const bool still_advised =
        std::any_of(sinks_.begin(), sinks_.end(), [c](const auto& s) { return s.first == c; });
    if (!still_advised) continue;
    const HRESULT hr =
        static_cast<IDispatch*>(sink.get())->Invoke(id, DISPATCH_METHOD, args, nullptr);
    if (FAILED(hr)) answer = hr;
  }
  return answer;
}

HRESULT ConnectionPointContainer::FindConnectionPoint(const IID& iid, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (const auto& p : points_) {
    IID events{};
    p->GetConnectionInterface(&events);
    if (events == iid) {
      *out = p.get();
      (*out)->AddRef();
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

ConnectionPoint& ConnectionPointContainer::AddConnectionPoint(const IID& events,
                                                              bool dispatch_events) {
  points_.emplace_back(new ConnectionPoint(events, dispatch_events));
  return *points_.back();
}
