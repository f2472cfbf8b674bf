// Connection points: event sinks advised on an object and called through IDispatch::Invoke;
// ConnectionPointContainer lists an object's points.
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

// One outgoing interface of an object. A point for an event dispatch interface (the usual
// kind) takes any sink that answers for the interface or for IDispatch, and calls it through
// Invoke; a point for an interface of virtual members takes only sinks that answer for it.
class ConnectionPoint : public ComObject<ConnectionPoint, IConnectionPoint> {
 public:
  explicit ConnectionPoint(const IID& events, bool dispatch_events = true)
      : events_(events), dispatch_events_(dispatch_events) {}
  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;

  // Calls event `id` on every sink, in the order they were advised (a point of an event
  // dispatch interface only). A failing sink does not stop the others; the answer is S_OK
  // when every sink succeeded, else the failure of the last sink that failed.
  HRESULT Fire(DISPID id, std::span<Variant> args);

 private:
  IID events_;
  bool dispatch_events_;
  DWORD next_cookie_ = 1;
  // Each sink as it answered for events_ (or IDispatch).
  std::vector<std::pair<DWORD, ComPtr<IUnknown>>> sinks_;
};

// The connection points of an object: list it among the interfaces of the object's
// ComObject, e.g. DualObject<Chart, IChart, ConnectionPointContainer>, and add the points in
// the constructor.
class ConnectionPointContainer : public IConnectionPointContainer {
 public:
  HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) override;

 protected:
  // Adds the point of outgoing interface `events` (see ConnectionPoint) and answers it.
  ConnectionPoint& AddConnectionPoint(const IID& events, bool dispatch_events = true);

 private:
  std::vector<ComPtr<ConnectionPoint>> points_;
};
