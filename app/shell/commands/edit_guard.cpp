// The edit guard: the one place every edit of a rating passes before it is made, for the
// commands (by what the command table says they edit) and for the pages' scripts.
#include "shell/application_object.h"

#include "session/session.h"
#include "shell/language_document.h"
#include "text/ascii.h"
#include "ui/message_box.h"

namespace tessaron {
namespace {

// The language key of a page's name in words; null for a page without one.
const char* PageKey(const std::string& page) {
  constexpr struct {
    const char* page;
    const char* key;
  } kPages[] = {{"Stage-Area", "StageArea"},
                {"ContinuousQ", "ContinuousQ"},
                {"InstantaneousQ", "InstantaneousQ"},
                {"Analysis", "Analysis"}};
  for (const auto& p : kPages) {
    if (text::EqualsIgnoreCase(page, p.page)) return p.key;
  }
  return nullptr;
}

}  // namespace

std::string Application::PartInWords(const CSession::EditedPart& part) const {
  switch (part.kind) {
    case CSession::EditedPart::kSettings:
      return GetString("StoredSessionSettings");
    case CSession::EditedPart::kFlowData:
      return GetString("StoredChannelSettings");
    case CSession::EditedPart::kPage:
      break;
  }
  const char* key = PageKey(part.page);
  return FillPlaceholders(GetString("StoredPageSources"), key ? GetString(key) : part.page, "", "");
}

bool Application::MayEdit(CSession& session, const CSession::EditedPart& part) {
  if (!session.GuardsEdits()) return true;
  if (RefuseReadOnly(session)) return false;
  if (session.UnreadPartsOf(part).empty()) return true;
  if (ShowMessage(kWarning, "ReplaceUnreadPart", "QuestionReplaceUnreadPart", PartInWords(part)) !=
      ui::kIdYes) {
    return false;
  }
  session.ReplaceUnreadParts(part);
  return true;
}

bool Application::MayRunEdit(Edits edits, const std::string& page_argument) {
  CSession* session = GetActiveSession();
  if (!session || !session->GuardsEdits()) return true;
  SessionWindow* window = WindowOf(session);
  CSession::EditedPart part;
  switch (edits) {
    case Edits::kNothing:
      return true;
    case Edits::kSettings:
      part.kind = CSession::EditedPart::kSettings;
      break;
    case Edits::kFlowData:
      part.kind = CSession::EditedPart::kFlowData;
      break;
    case Edits::kNamedPage:
      part = {CSession::EditedPart::kPage,
              page_argument.empty() && window ? window->CurrentPageName() : page_argument};
      break;
    case Edits::kMeasurements:
      part = {CSession::EditedPart::kPage, "InstantaneousQ"};
      break;
  }
  if (MayEdit(*session, part)) return true;
  // The page may show what the user asked for (a value typed into it): it shows the rating.
  if (window) window->ReShowPage();
  return false;
}

}  // namespace tessaron
