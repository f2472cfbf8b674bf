/*
 * Carries out the source commands on the active rating's pages. Each command resolves a Target
 * from the page name and index text through Find, may show a modal box or dialog, then looks the
 * rating up again by its SessionRef (StillOpen or Sessions().Find) before any follow-up, because
 * the dialog may have closed it. Follow-ups write back what the dialog produced, update the page
 * where needed and call UpdateRating. SourceSession and SourceInfo reach a source's data session
 * and information collection through the page, and ShowColumnDialog serves both Transform and
 * Screen.
 */
#include "shell/commands/source_commands.h"

#include "base/type_library.h"
#include "common/base_calls.h"
#include "session/session.h"
#include "shell/command_table.h"
#include "shell/settings_values.h"
#include "text/ascii.h"
#include "ui/message_box.h"

namespace tessaron {

using namespace base_calls;

namespace {

// Page and column names match with ASCII case ignored, so "instantaneousq" names the same page as
// "InstantaneousQ".
bool Is(const std::string& page, const char* name) { return text::EqualsIgnoreCase(page, name); }

// The data session of source `index`; null when there is none.
ComPtr<IDataSession> SourceSession(IAnalysisData* page, LONG index) {
  ComPtr<IDispatch> source;
  Check<IAnalysisData>(page->GetSourceSessionByIndex(index, source.put()));
  return QueryAs<IDataSession>(source.get());
}

// The information collection of source `index`; null when there is no such source.
ComPtr<ICollection> SourceInfo(IAnalysisData* page, LONG index) {
  const ComPtr<IDataSession> session = SourceSession(page, index);
  if (!session) return nullptr;
  ComPtr<ICollection> info;
  Check<IDataSession>(session->get_Info(info.put()));
  return info;
}

}  // namespace

std::optional<SourceCommands::Target> SourceCommands::Find(const std::string& page_name,
                                                           const std::string& index_text,
                                                           bool needs_page) const {
  Target target;
  target.session = host_.GetActiveSession();
  if (!target.session) return std::nullopt;
  // Index text without digits reads as 0 ("first" deletes source 0), and "-1" reads as -1, which
  // ends the command below before any box is shown.
  target.index = ReadIntegerParameter(index_text);
  if (target.index < 0) return std::nullopt;
  // Delete and Use pass needs_page false because they act through session methods that take the
  // page name, not through the page object.
  if (needs_page) {
    target.page = target.session->GetPage(page_name);
    if (!target.page) return std::nullopt;
  }
  // The ref is taken last so that StillOpen can find the session again after a dialog; the raw
  // pointer alone cannot tell whether the rating was closed meanwhile.
  target.ref = host_.Sessions().RefOf(target.session);
  return target;
}

bool SourceCommands::Delete(const std::string& page, const std::string& index) {
  const std::optional<Target> t = Find(page, index, false);
  if (!t) return false;
  // A source that the page makes again at every update is not offered for deletion.
  if (const std::string why = t->session->UndeletableSourceMessage(page, t->index); !why.empty()) {
    // The caption is looked up only when the page exists, so the message may show with an empty
    // caption.
    std::string caption;
    if (const ComPtr<IAnalysisData> p = t->session->GetPage(page)) {
      Check<IAnalysisData>(p->get_SourceCaption(t->index, &caption));
    }
    host_.ShowMessage(kMessage, "DeleteData", why, caption);
    // Showing the refusal counts as handled, so true is returned although nothing was deleted.
    return true;
  }
  // Any answer but Yes (No, a closed box) ends the command without deleting, still returning true.
  if (host_.ShowMessage(kWarning, "DeleteData", "QuestionDeleteThisData") != ui::kIdYes) {
    return true;
  }
  // The question box was modal, so the session is found again by its ref before deleting.
  CSession* session = StillOpen(*t);
  if (!session || !session->DeleteSource(page, t->index)) return false;
  host_.UpdateRating(session);
  return true;
}

bool SourceCommands::DeleteAll(const std::string& page_name) {
  CSession* session = host_.GetActiveSession();
  if (!session) return false;
  const SessionRef ref = host_.Sessions().RefOf(session);
  if (host_.ShowMessage(kWarning, "DeleteData", "QuestionDeleteAllData") != ui::kIdYes) {
    return true;
  }
  // The session is found again by its ref because the question box was modal; a closed rating or a
  // missing page then ends with false.
  session = host_.Sessions().Find(ref);
  const ComPtr<IAnalysisData> page = session ? session->GetPage(page_name) : nullptr;
  if (!page) return false;
  LONG count = 0;
  Check<IAnalysisData>(page->get_SourceCount(&count));
  // Each deletion shifts the remaining sources down one, so index 0 is deleted `count` times with
  // `count` read once beforehand; with 3 sources the loop deletes index 0 three times.
  for (LONG i = 0; i < count; ++i) {
    VARIANT_BOOL deleted = VARIANT_FALSE;
    Check<IAnalysisData>(page->DeleteSourceByIndex(0, &deleted));
  }
  // The page is updated once after all deletions rather than after each one.
  session->UpdatePage(page_name);
  host_.UpdateRating(session);
  return true;
}

bool SourceCommands::Rename(const std::string& page, const std::string& index) {
  const std::optional<Target> t = Find(page, index);
  if (!t) return false;
  std::string caption;
  // The current caption seeds the input field, so a cancelled dialog writes the same caption back.
  Check<IAnalysisData>(t->page->get_SourceCaption(t->index, &caption));
  // The last argument 0 asks for a single-line input; EditNotes passes 1 for a multiline one.
  const std::string text = host_.ShowTextInputDialog(host_.GetString("RenameSourceData"),
                                                     host_.GetString("SourceDataName"), caption, 0);
  CSession* session = StillOpen(*t);
  if (!session) return true;
  // Writes back whatever text the dialog returned, accepted or not, then saves.
  Check<IAnalysisData>(t->page->put_SourceCaption(t->index, text));
  host_.UpdateRating(session);
  return true;
}

bool SourceCommands::EditNotes(const std::string& page, const std::string& index) {
  const std::optional<Target> t = Find(page, index);
  if (!t) return false;
  const ComPtr<ICollection> info = SourceInfo(t->page.get(), t->index);
  if (!info) return false;
  const std::string text = host_.ShowTextInputDialog(
      host_.GetString("EditNotes"), host_.GetString("Notes"), ReadText(info.get(), "Notes", ""), 1);
  CSession* session = StillOpen(*t);
  if (!session) return true;
  // The notes are stored in the source's information collection itself.
  Put(info.get(), "Notes", Variant(text));
  host_.UpdateRating(session);
  return true;
}

bool SourceCommands::EditDetails(const std::string& page, const std::string& index) {
  const std::optional<Target> t = Find(page, index);
  if (!t) return false;
  const bool continuous = Is(page, "ContinuousQ");
  // Only the continuous and instantaneous pages have a details dialog; any other page ends with
  // true and no dialog.
  if (!continuous && !Is(page, "InstantaneousQ")) return true;
  const ComPtr<ICollection> info = SourceInfo(t->page.get(), t->index);
  if (!info) return false;
  // The HTML page reads the source's information collection from the object map under the key
  // "Collection".
  const auto map = Create<IObjectMap>(base::kClsidObjectMap);
  Check<IObjectMap>(map->Add("Collection", info.As<IDispatch>().get()));
  const bool accepted = host_.ShowHtmlDialog(
      continuous ? "ConstQMeasurementInfo.htm" : "InstQMeasurementInfo.htm", "", map.get());
  CSession* session = StillOpen(*t);
  // Unlike the text inputs, a cancelled details dialog leaves the rating unsaved.
  if (!accepted || !session) return true;
  // Only continuous data need the page recomputed after their details change.
  if (continuous) session->UpdatePage(page);
  host_.UpdateRating(session);
  return true;
}

bool SourceCommands::Use(const std::string& page, const std::string& index) {
  const std::optional<Target> t = Find(page, index, false);
  // ToggleUseSource flips the source's use flag; no dialog is shown, so the session from Find is
  // used without looking it up again.
  if (!t || !t->session->ToggleUseSource(page, t->index)) return false;
  host_.UpdateRating(t->session);
  return true;
}

bool SourceCommands::Group(const std::string& page_in) {
  CSession* session = host_.GetActiveSession();
  if (!session) {
    // Of these commands only grouping reports a missing rating with an error box.
    host_.ShowMessage(kError, "Error", "FileMustBeOpen");
    return false;
  }
  std::string page = page_in;
  if (page.empty()) {
    const SessionWindow* window = host_.WindowOf(session);
    // Without a window the name stays "", which the page check below refuses.
    page = window ? window->CurrentPageName() : "";
  }
  if (!Is(page, "Stage-Area") && !Is(page, "ContinuousQ") && !Is(page, "InstantaneousQ")) {
    return false;
  }
  // A page that yields no groups collection ends the command with false.
  const ComPtr<ICollection> groups = session->BuildGroupsCollection(page);
  if (!groups) return false;
  const SessionRef ref = host_.Sessions().RefOf(session);
  const auto map = Create<IObjectMap>(base::kClsidObjectMap);
  Check<IObjectMap>(map->Add("Collection", groups.As<IDispatch>().get()));
  Check<IObjectMap>(
      map->Add("InstantaneousQ", session->GetPage("InstantaneousQ").As<IDispatch>().get()));
  host_.ShowHtmlDialog("GroupData.htm", "Group Data", map.get());  // saved whatever it answers
  // Passes whatever Find returns, which is null once the dialog closed the rating.
  host_.UpdateRating(host_.Sessions().Find(ref));
  return true;
}

bool SourceCommands::ShowRawAnalysisData() {
  CSession* session = host_.GetActiveSession();
  if (!session) return false;
  const SessionRef ref = host_.Sessions().RefOf(session);
  const auto map = Create<IObjectMap>(base::kClsidObjectMap);
  // The Analysis page goes to the dialog under the key "Analysis".
  Check<IObjectMap>(map->Add("Analysis", session->GetPage("Analysis").As<IDispatch>().get()));
  host_.ShowHtmlDialog("AnalysisData.htm", "Analysis Data",
                       map.get());  // saved whatever it answers
  host_.UpdateRating(host_.Sessions().Find(ref));
  return true;
}

bool SourceCommands::Transform(const std::string& page, const std::string& index,
                               const std::string& column) {
  return ShowColumnDialog(page, index, column, "TransformDate.htm", "TransformValue.htm");
}

bool SourceCommands::Screen(const std::string& page, const std::string& index,
                            const std::string& column) {
  return ShowColumnDialog(page, index, column, "ScreenDate.htm", "ScreenValue.htm");
}

bool SourceCommands::ShowColumnDialog(const std::string& page, const std::string& index,
                                      const std::string& column_name, const char* date_page,
                                      const char* value_page) {
  const std::optional<Target> t = Find(page, index);
  if (!t) return false;
  const ComPtr<IDataSession> source = SourceSession(t->page.get(), t->index);
  // Only the first table of the source's data session is searched for the column; a missing
  // session, table or column ends with false.
  const ComPtr<ISampleTable> table = source ? TableAt(source.get(), 0) : nullptr;
  const ComPtr<ISampleColumn> column = table ? FindColumn(table.get(), column_name) : nullptr;
  if (!column) return false;
  const auto map = Create<IObjectMap>(base::kClsidObjectMap);
  Check<IObjectMap>(map->Add("SourceDataSession", source.As<IDispatch>().get()));
  Check<IObjectMap>(map->Add("Column", column.As<IDispatch>().get()));
  // Time and Duration columns open the date page, any other column the value page; "TIME" counts
  // as "Time".
  const bool date = Is(column_name, "Time") || Is(column_name, "Duration");
  const bool accepted = host_.ShowHtmlDialog(date ? date_page : value_page, "", map.get());
  CSession* session = StillOpen(*t);
  if (!session) return true;
  if (accepted) {
    // An accepted dialog makes the page prepare the source again, then the page is updated.
    Check<IAnalysisData>(t->page->ProcessSourceData(t->index));
    session->UpdatePage(page);
  }
  host_.UpdateRating(session);  // saved also when cancelled
  return true;
}

}  // namespace tessaron
