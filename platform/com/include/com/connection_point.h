// Connection points: event sinks advised on an object and called through IDispatch::Invoke.
#pragma once

#include <span>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"

struct IConnectionPoint : IUnknown {
  static constexpr IID kIid = MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  // Adds a sink (queried for the event interface or IDispatch); answers a cookie.
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;  // CONNECT_E_NOCONNECTION if unknown
};

struct IConnectionPointContainer : IUnknown {
  static constexpr IID kIid = MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
  // CONNECT_E_NOCONNECTION when the object has no events of that interface.
  virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) = 0;
};

// One outgoing event interface of an object.
class ConnectionPoint : public ComObject<ConnectionPoint, IConnectionPoint> {
 public:
  explicit ConnectionPoint(const IID& events) : events_(events) {}
  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;

  // Calls event `id` on every sink, in the order they were advised.
  void Fire(DISPID id, std::span<Variant> args);

 private:
  IID events_;
  DWORD next_cookie_ = 1;
  std::vector<std::pair<DWORD, ComPtr<IDispatch>>> sinks_;
};
