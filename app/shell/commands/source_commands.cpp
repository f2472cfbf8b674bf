// The commands on one source of a page, or on all of them: delete, rename, notes, details,
// use, group, transform and screen, and the dialog of the Analysis page's data.
#include "shell/application_object.h"

#include "common/base_calls.h"
#include "session/session.h"
#include "shell/command_table.h"
#include "shell/settings_values.h"
#include "text/ascii.h"
#include "ui/message_box.h"

namespace tessaron {

using namespace base_calls;

namespace {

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

bool Application::DeleteSourceData(const std::string& page, const std::string& index_text) {
  CSession* session = GetActiveSession();
  if (!session) return false;
  const LONG index = ReadIntegerParameter(index_text);
  if (index < 0) return false;
  const SessionRef ref = sessions_.RefOf(session);
  if (ShowMessage(kWarning, "DeleteData", "QuestionDeleteThisData") != ui::kIdYes) return true;
  session = StillOpen(ref);
  if (!session || !session->DeleteSource(page, index)) return false;
  UpdateRating(session);
  return true;
}

bool Application::DeleteAllSourceData(const std::string& page_name) {
  CSession* session = GetActiveSession();
  if (!session) return false;
  const SessionRef ref = sessions_.RefOf(session);
  if (ShowMessage(kWarning, "DeleteData", "QuestionDeleteAllData") != ui::kIdYes) return true;
  session = StillOpen(ref);
  const ComPtr<IAnalysisData> page = session ? session->GetPage(page_name) : nullptr;
  if (!page) return false;
  LONG count = 0;
  Check<IAnalysisData>(page->get_SourceCount(&count));
  for (LONG i = 0; i < count; ++i) {
    VARIANT_BOOL deleted = VARIANT_FALSE;
    Check<IAnalysisData>(page->DeleteSourceByIndex(0, &deleted));
  }
  session->UpdatePage(page_name);
  UpdateRating(session);
  return true;
}

bool Application::RenameSourceData(const std::string& page_name, const std::string& index_text) {
  CSession* session = GetActiveSession();
  if (!session) return false;
  const LONG index = ReadIntegerParameter(index_text);
  if (index < 0) return false;
  const ComPtr<IAnalysisData> page = session->GetPage(page_name);
  if (!page) return false;
  const SessionRef ref = sessions_.RefOf(session);
  std::string caption;
  Check<IAnalysisData>(page->get_SourceCaption(index, &caption));
  const std::string text =
      ShowTextInputDialog(GetString("RenameSourceData"), GetString("SourceDataName"), caption, 0);
  session = StillOpen(ref);
  if (!session) return true;
  Check<IAnalysisData>(page->put_SourceCaption(index, text));
  UpdateRating(session);
  return true;
}

bool Application::EditSourceDataNotes(const std::string& page_name, const std::string& index_text) {
  CSession* session = GetActiveSession();
  if (!session) return false;
  const LONG index = ReadIntegerParameter(index_text);
  if (index < 0) return false;
  const ComPtr<IAnalysisData> page = session->GetPage(page_name);
  if (!page) return false;
  const ComPtr<ICollection> info = SourceInfo(page.get(), index);
  if (!info) return false;
  const SessionRef ref = sessions_.RefOf(session);
  const std::string text = ShowTextInputDialog(GetString("EditNotes"), GetString("Notes"),
                                               ReadText(info.get(), "Notes", ""), 1);
  session = StillOpen(ref);
  if (!session) return true;
  Put(info.get(), "Notes", Variant(text));
  UpdateRating(session);
  return true;
}

bool Application::EditSourceDataDetails(const std::string& page_name,
                                        const std::string& index_text) {
  CSession* session = GetActiveSession();
  if (!session) return false;
  const LONG index = ReadIntegerParameter(index_text);
  if (index < 0) return false;
  const ComPtr<IAnalysisData> page = session->GetPage(page_name);
  if (!page) return false;
  const bool continuous = Is(page_name, "ContinuousQ");
  if (!continuous && !Is(page_name, "InstantaneousQ")) return true;
  const ComPtr<ICollection> info = SourceInfo(page.get(), index);
  if (!info) return false;
  const SessionRef ref = sessions_.RefOf(session);
  const ComPtr<IObjectMap> map = NewObjectMap();
  Check<IObjectMap>(map->Add("Collection", info.As<IDispatch>().get()));
  const bool accepted = ShowHtmlDialog(
      continuous ? "ConstQMeasurementInfo.htm" : "InstQMeasurementInfo.htm", "", map.get());
  session = StillOpen(ref);
  if (!accepted || !session) return true;
  if (continuous) session->UpdatePage(page_name);
  UpdateRating(session);
  return true;
}

bool Application::UseSourceData(const std::string& page, const std::string& index_text) {
  CSession* session = GetActiveSession();
  if (!session) return false;
  const LONG index = ReadIntegerParameter(index_text);
  if (index < 0 || !session->ToggleUseSource(page, index)) return false;
  UpdateRating(session);
  return true;
}

bool Application::GroupSourceData(const std::string& page_in) {
  CSession* session = GetActiveSession();
  if (!session) {
    ShowMessage(kError, "Error", "FileMustBeOpen");
    return false;
  }
  std::string page = page_in;
  if (page.empty()) {
    const SessionWindow* window = WindowOf(session);
    page = window ? window->CurrentPageName() : "";
  }
  if (!Is(page, "Stage-Area") && !Is(page, "ContinuousQ") && !Is(page, "InstantaneousQ")) {
    return false;
  }
  const ComPtr<ICollection> groups = session->BuildGroupsCollection(page);
  if (!groups) return false;
  const SessionRef ref = sessions_.RefOf(session);
  const ComPtr<IObjectMap> map = NewObjectMap();
  Check<IObjectMap>(map->Add("Collection", groups.As<IDispatch>().get()));
  Check<IObjectMap>(
      map->Add("InstantaneousQ", session->GetPage("InstantaneousQ").As<IDispatch>().get()));
  ShowHtmlDialog("GroupData.htm", "Group Data", map.get());  // saved whatever it answers
  UpdateRating(StillOpen(ref));
  return true;
}

bool Application::ShowRawAnalysisData() {
  CSession* session = GetActiveSession();
  if (!session) return false;
  const SessionRef ref = sessions_.RefOf(session);
  const ComPtr<IObjectMap> map = NewObjectMap();
  Check<IObjectMap>(map->Add("Analysis", session->GetPage("Analysis").As<IDispatch>().get()));
  ShowHtmlDialog("AnalysisData.htm", "Analysis Data", map.get());  // saved whatever it answers
  UpdateRating(StillOpen(ref));
  return true;
}

bool Application::TransformSourceData(const std::string& page, const std::string& index,
                                      const std::string& column) {
  return ShowSourceColumnDialog(page, index, column, "TransformDate.htm", "TransformValue.htm");
}

bool Application::ScreenSourceData(const std::string& page, const std::string& index,
                                   const std::string& column) {
  return ShowSourceColumnDialog(page, index, column, "ScreenDate.htm", "ScreenValue.htm");
}

bool Application::ShowSourceColumnDialog(const std::string& page_name,
                                         const std::string& index_text,
                                         const std::string& column_name, const char* date_page,
                                         const char* value_page) {
  CSession* session = GetActiveSession();
  if (!session) return false;
  const LONG index = ReadIntegerParameter(index_text);
  if (index < 0) return false;
  const ComPtr<IAnalysisData> page = session->GetPage(page_name);
  if (!page) return false;
  const ComPtr<IDataSession> source = SourceSession(page.get(), index);
  const ComPtr<ISampleTable> table = source ? TableAt(source.get(), 0) : nullptr;
  const ComPtr<ISampleColumn> column = table ? FindColumn(table.get(), column_name) : nullptr;
  if (!column) return false;
  const SessionRef ref = sessions_.RefOf(session);
  const ComPtr<IObjectMap> map = NewObjectMap();
  Check<IObjectMap>(map->Add("SourceDataSession", source.As<IDispatch>().get()));
  Check<IObjectMap>(map->Add("Column", column.As<IDispatch>().get()));
  const bool date = Is(column_name, "Time") || Is(column_name, "Duration");
  const bool accepted = ShowHtmlDialog(date ? date_page : value_page, "", map.get());
  session = StillOpen(ref);
  if (!session) return true;
  if (accepted) {
    Check<IAnalysisData>(page->ProcessSourceData(index));
    session->UpdatePage(page_name);
  }
  UpdateRating(session);  // saved also when cancelled
  return true;
}

}  // namespace tessaron
