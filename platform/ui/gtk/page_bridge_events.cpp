// The page bridge's events: an object's outgoing events that a page listens to, passed to the
// page by name.
#include "com/object.h"
#include "page_bridge.h"
#include "page_values.h"

namespace ui::gtk {

// Hears one object's events and hands them to the page by name.
class PageBridge::EventSink final : public ComObject<EventSink, IDispatch> {
 public:
  // `events` is the event interface's list of dispatch ids and names; `fire` turns one event into
  // page script.
  EventSink(std::vector<std::pair<DISPID, std::string>> events,
            std::function<void(const std::string&, std::span<Variant>)> fire)
      : events_(std::move(events)), fire_(std::move(fire)) {}
  // A linear search of the listed names; an unlisted name gets DISP_E_UNKNOWNNAME.
  HRESULT GetIDsOfNames(std::string_view name, DISPID* id) override {
    for (const auto& [dispid, event] : events_) {
      if (event == name) {
        *id = dispid;
        return S_OK;
      }
    }
    return DISP_E_UNKNOWNNAME;
  }
  // Only the first entry with a matching id fires. An unlisted id, or no `fire`, still answers
  // S_OK, so the source never sees a failure for events the page does not hear.
  HRESULT Invoke(DISPID id, std::uint16_t, std::span<Variant> args, Variant*) override {
    for (const auto& [dispid, event] : events_) {
      if (dispid == id && fire_) {
        fire_(event, args);
        return S_OK;
      }
    }
    return S_OK;
  }

 private:
  std::vector<std::pair<DISPID, std::string>> events_;
  std::function<void(const std::string&, std::span<Variant>)> fire_;
};

std::optional<std::string> PageBridge::Listen(int handle, const std::string& event,
                                              std::string* error) {
  const auto it = handles_.find(handle);
  if (it == handles_.end()) {
    *error = NoObject(std::to_string(handle));
    return std::nullopt;
  }
  const auto container = QueryAs<IConnectionPointContainer>(it->second.object.get());
  // Interfaces are tried in the options' order; the first that names the event and whose
  // connection point the object has is used.
  for (const EventInterface& events : host_.options->events) {
    bool named = false;
    for (const auto& [dispid, e] : events.events) named = named || e == event;
    ComPtr<IConnectionPoint> point;
    if (!named || !container || FAILED(container->FindConnectionPoint(events.iid, point.put()))) {
      continue;
    }
    // The sink passes on every event of its interface, so a later listen to any event of the same
    // point succeeds without advising again.
    for (const auto& [p, cookie] : it->second.connections) {
      if (p.get() == point.get()) return Reply(Variant());  // listened to already
    }
    const auto sink = EventSink::Create<IDispatch>(
        events.events, [this, handle](const std::string& name, std::span<Variant> args) {
          // Builds e.g. Tessaron._event(4,"Click",[1,true]) from the handle, the event's name and
          // its converted arguments.
          std::string script = "Tessaron._event(" + std::to_string(handle) + ",";
          AppendString(name, script);
          script += ",[";
          for (std::size_t i = 0; i < args.size(); ++i) {
            if (i) script += ',';
            ToJson(args[i], script);
          }
          script += "])";
          if (host_.run_script) host_.run_script(script);
        });
    DWORD cookie = 0;
    // A failed Advise stops the search and reports the event as missing.
    if (FAILED(point->Advise(sink.get(), &cookie))) break;
    it->second.connections.emplace_back(point, cookie);
    return Reply(Variant());
  }
  *error = "the object has no event \"" + event + "\"";
  return std::nullopt;
}

}  // namespace ui::gtk
