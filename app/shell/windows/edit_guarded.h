// How the pages of a rating that guards its edits (read only, or keeping a part unread) see
// its settings, FlowData and pages: each through a stand-in that passes every call on, except
// that a call that would change the object first passes the program's edit guard
// (WindowHost::MayEdit) and is not made when the guard refuses. A sound rating's pages get
// the objects themselves.
#pragma once

#include "com/com_ptr.h"
#include "com/dispatch.h"
#include "session/session.h"
#include "session/session_list.h"

namespace tessaron {

class WindowHost;

// The stand-in for `object`, an edit of which changes `part` of the session `ref` names in
// `host`'s session list: property puts and the object's changing methods (those of the
// session settings, FlowData or a page, by `part`) ask the guard first; a refused call
// answers E_ACCESSDENIED with error information and changes nothing. Collections that the
// session settings' stand-in hands out are stand-ins too. Other interfaces than IDispatch are
// the object's own. Null for a null object.
ComPtr<IDispatch> EditGuarded(IDispatch* object, const CSession::EditedPart& part, WindowHost& host,
                              SessionRef ref);

}  // namespace tessaron
