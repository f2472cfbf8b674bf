#include "session/session_list.h"

#include <algorithm>

#include "common/base_calls.h"

namespace tessaron {

using namespace base_calls;

CSessionList::~CSessionList() { DeleteAll(); }

void CSessionList::SetSettings(ICollection* settings) { settings_ = settings; }

CSession* CSessionList::CreateSession(const LanguageTexts* texts, const std::string& name,
                                      SessionView* view) {
  auto settings = Require<ICollection>(settings_.get());
  auto session = std::make_shared<CSession>(texts, view);
  try {
    session->SetColumnSettings(Child(settings.get(), "Columns").get());
    session->SetName(name);
    // A unit system that is no number counts as the default, metric.
    LONG unit_system = 1;
    const Variant stored =
        Get(Child(settings.get(), "Units").get(), "UnitSystem", Variant(LONG{1}));
    if (VariantToLong(stored, &unit_system) != S_OK) unit_system = 1;
    ComPtr<IFlowData> flow_data = session->GetFlowData();
    Check<IFlowData>(
        Require<IFlowData>(flow_data.get())->put_DistanceUnit(unit_system != 0 ? "m" : "ft"));
  } catch (...) {
    // The view is being built around this session: it hears of the failure from the error,
    // not from a close request.
    session->DetachView();
    throw;
  }
  sessions_.push_back(session);
  return session.get();
}

bool CSessionList::RemoveSession(const CSession* session) {
  auto it = std::find_if(sessions_.begin(), sessions_.end(),
                         [&](const auto& s) { return s.get() == session; });
  if (it == sessions_.end()) return true;
  // Out of the list first: whatever the session's end sets off finds it no longer listed.
  std::shared_ptr<CSession> removed = std::move(*it);
  sessions_.erase(it);
  removed.reset();
  return true;
}

void CSessionList::DeleteAll() {
  while (!sessions_.empty()) {
    std::shared_ptr<CSession> first = std::move(sessions_.front());
    sessions_.erase(sessions_.begin());
    first.reset();
  }
}

std::vector<CSession*> CSessionList::Sessions() const {
  std::vector<CSession*> listed;
  for (const auto& s : sessions_) listed.push_back(s.get());
  return listed;
}

SessionRef CSessionList::RefOf(const CSession* session) const {
  for (const auto& s : sessions_) {
    if (s.get() == session) return s;
  }
  return {};
}

CSession* CSessionList::Find(const SessionRef& ref) const {
  const std::shared_ptr<const CSession> held = ref.lock();
  if (!held) return nullptr;
  for (const auto& s : sessions_) {
    if (s == held) return s.get();
  }
  return nullptr;
}

}  // namespace tessaron
