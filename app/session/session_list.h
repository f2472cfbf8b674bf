// CSessionList: the program's open sessions, in creation order. It creates every session a
// window shows, gives it the program's "Columns" settings and the distance unit of the unit
// system, and deletes it when its window closes or the program ends.
//
// A session is addressed by its pointer while it is listed. Whoever keeps a session across
// something that may close it (a modal dialog) keeps its SessionRef and asks Find again
// afterwards: a ref never names another session, even one at the same address.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/collection.h"
#include "com/com_ptr.h"
#include "session/session.h"

namespace tessaron {

using SessionRef = std::weak_ptr<const CSession>;

class CSessionList {
 public:
  CSessionList() = default;
  // DeleteAll.
  ~CSessionList();
  CSessionList(const CSessionList&) = delete;
  CSessionList& operator=(const CSessionList&) = delete;

  // Holds the program settings (the tree of "AppSettings.conf"), replacing any earlier.
  // Read from it: "Columns" (created empty when missing) and "Units"/"UnitSystem" (default 1).
  void SetSettings(ICollection* settings);

  // A new session with `texts` and `view` (each may be null): "Columns" as its column
  // settings (so it has its four pages), `name`, and the FlowData distance unit "ft" for the
  // unit system 0, else "m"; appended to the list, which owns it. Raises ComError, listing
  // nothing, without settings or when the session cannot be configured (a session without
  // FlowData raises E_POINTER); that session is deleted first, without a close request.
  CSession* CreateSession(const LanguageTexts* texts, const std::string& name, SessionView* view);
  // Takes the session out of the list and deletes it. True also when it is not listed
  // (then nothing happens).
  bool RemoveSession(const CSession* session);
  // Deletes every session, in list order, each taken out of the list first. The shell calls
  // it first at shutdown, while the program settings and the views still exist.
  void DeleteAll();

  // The listed sessions in order (a copy: removing a session does not change it).
  std::vector<CSession*> Sessions() const;
  // The identity of a listed session; an empty ref for any other pointer.
  SessionRef RefOf(const CSession* session) const;
  // The session `ref` names while it is listed; null once it was removed.
  CSession* Find(const SessionRef& ref) const;

 private:
  std::vector<std::shared_ptr<CSession>> sessions_;
  ComPtr<ICollection> settings_;
};

}  // namespace tessaron
