// The commands on a rating as a whole: which rating is active, saving it and showing it
// again, opening, saving and closing ratings, the analysis run, the pages, the stage and
// equation resets, the report stage, the help document and the inspector's listing.
#include "shell/application_object.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "base/object_inspector.h"
#include "base/type_library.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "fs/file_status.h"
#include "session/session.h"
#include "shell/command_table.h"
#include "shell/files.h"
#include "text/ascii.h"
#include "text/number.h"
#include "ui/message_box.h"
#include "ui/toolkit.h"

namespace tessaron {

using namespace base_calls;

namespace {

constexpr char kRatingFile[] = "rating.tqdata";

// The six tabs of a session window, by page name.
constexpr const char* kTabPages[] = {"QuickStart",  "SiteInformation", "Stage-Area",
                                     "ContinuousQ", "InstantaneousQ",  "Analysis"};

// The first bytes of every compound file.
constexpr std::array<unsigned char, 8> kCompoundFileSignature = {0xD0, 0xCF, 0x11, 0xE0,
                                                                 0xA1, 0xB1, 0x1A, 0xE1};

// Whether a save may write `path`: nothing is there yet, or a compound file is. A folder,
// a dangling link or any other file is refused, so that a save never replaces what is no
// rating.
bool MayBeSavedOver(const std::string& path) {
  if (!fs::Exists(path)) return fs::NothingAt(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::array<unsigned char, 8> head{};
  struct stat st {};
  const bool compound = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                        ::read(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                        head == kCompoundFileSignature;
  ::close(fd);
  return compound;
}

}  // namespace

CSession* Application::GetActiveSession() const {
  if (!frame_) return nullptr;
  const SessionWindow* window = frame_->Container().ActiveSessionWindow();
  return window ? window->Session() : nullptr;
}

SessionWindow* Application::WindowOf(const CSession* session) const {
  if (!frame_ || !session) return nullptr;
  for (SessionWindow* window : frame_->Container().Windows()) {
    if (window->Session() == session) return window;
  }
  return nullptr;
}

int Application::UpdateAll() { return UpdateRating(GetActiveSession()); }

bool Application::SaveRating(CSession& session, const std::string& path) {
  if (session.Save(path)) return true;
  ErrorRecord error = session.GetError();
  if (error.key == "UnableToSaveChangedOnDisk") {
    if (ShowMessage(kWarning, "ReplaceRating", "QuestionReplaceChangedRating", error.param1) !=
        ui::kIdYes) {
      return false;  // the box said that the changes made here stay unsaved
    }
    if (session.Save(path, true)) return true;
    error = session.GetError();
  }
  ShowMessage(kError, "Error", error.key, error.param1, error.param2, error.param3);
  return false;
}

bool Application::RefuseReadOnly(const CSession& session) {
  if (!session.IsReadOnly()) return false;
  const ErrorRecord& reason = session.GetReadOnlyReason();
  if (reason.key == "RatingOpenElsewhere") {
    ShowMessage(kError, "Error", "UnableToSaveOpenElsewhere", reason.param1, reason.param2);
  } else {
    ShowMessage(kError, "Error", "UnableToSaveNotAllowed", reason.param1);
  }
  return true;
}

int Application::UpdateRating(CSession* session) {
  if (!session) return 0;
  const ui::WaitCursor wait;
  SaveRating(*session, "");
  if (SessionWindow* window = WindowOf(session)) {
    window->Activate();
    window->ReShowPage();
  }
  // The Site Explorer's preview shows what was saved.
  if (frame_) frame_->Explorer().RefreshRatingPreview();
  return 1;
}

bool Application::SaveFile(const std::string& path) {
  CSession* session = GetActiveSession();
  if (!session) {
    ShowMessage(kError, "Error", "FileMustBeOpen");
    return false;
  }
  const std::string target = path.empty() ? session->GetPath() : path;
  const ui::WaitCursor wait;
  if (!MayBeSavedOver(target)) {
    ShowMessage(kError, "Error", "UnableToSaveFile", target);
    return false;
  }
  return SaveRating(*session, path);
}

bool Application::OpenDataSession(const std::string& path_in) {
  std::string path = path_in;
  if (path.empty()) {
    const auto item = frame_ ? frame_->Explorer().SelectedItem() : std::nullopt;
    if (!item || item->kind != SiteItem::Kind::kRating) return false;
    path = item->path;
    if (path.empty() || path.back() != '/') path += '/';
    path += kRatingFile;
  }
  if (!FileExists(path)) {
    ShowMessage(kError, "Error", "UnableToOpenFile", path);
    return false;
  }
  if (!frame_) return false;
  SessionWindowContainer& container = frame_->Container();
  for (const CSession* open : sessions_.Sessions()) {
    if (open->GetPath() == path && open->GetView()) {
      container.ActivateByPath(path);
      ShowMessage(kMessage, "OpenRating", "RatingAlreadyOpen", open->GetRatingName());
      return true;
    }
  }
  // The new window shows its first page, which checks the steps and runs the analysis.
  SessionWindow* window = container.OpenSession(true, path, true);
  if (!window) return false;  // the container told the user
  CSession* session = window->Session();
  if (!session || session->GetPath() != path) {
    // No rating could be read from the file: no empty rating stands in for it.
    container.RemoveWindow(window);
    if (session) sessions_.RemoveSession(session);
    ShowMessage(kError, "Error", "UnableToOpenFile", path);
    return false;
  }
  // Before anything is changed: whether it can be saved, and what of it could not be read.
  if (session->IsReadOnly()) {
    const ErrorRecord& reason = session->GetReadOnlyReason();
    ShowMessage(kMessage, "OpenRating", reason.key, reason.param1, reason.param2);
  }
  if (const std::vector<std::string> unread = session->GetUnreadParts(); !unread.empty()) {
    std::string parts;
    for (const std::string& part : unread) parts += (parts.empty() ? "" : ", ") + part;
    ShowMessage(kMessage, "OpenRating", "RatingPartsNotRead", path, parts);
  }
  return true;
}

bool Application::CloseSession(CSession* session) {
  if (!session) session = GetActiveSession();
  if (!session) return true;
  if (SessionWindow* window = WindowOf(session)) frame_->Container().RemoveWindow(window);
  sessions_.RemoveSession(session);
  return true;
}

bool Application::GroupInstantaneousQData(const std::string& index_text,
                                          const std::string& group_text) {
  CSession* session = GetActiveSession();
  if (!session) return true;
  const LONG index = ReadIntegerParameter(index_text);
  const LONG group = ReadIntegerParameter(group_text);
  if (index >= 0 && group >= 0) session->SetMeasurementGroup(index, group);
  return true;
}

bool Application::ResetGeometry() {
  if (CSession* session = GetActiveSession()) {
    VARIANT_BOOL reset = VARIANT_FALSE;
    Check<IFlowData>(Require<IFlowData>(session->GetFlowData().get())->ResetGeometry(&reset));
  }
  return true;
}

bool Application::ResetEquations() {
  if (CSession* session = GetActiveSession()) {
    VARIANT_BOOL reset = VARIANT_FALSE;
    Check<IFlowData>(Require<IFlowData>(session->GetFlowData().get())->ResetEquations(&reset));
  }
  return true;
}

bool Application::RunFullAnalysisCommand() {
  CSession* session = GetActiveSession();
  if (!session) return true;
  // The pages that show the step checks or the analysis run both afresh as they are shown:
  // showing such a page again is the run, once, and shows its outcome.
  SessionWindow* window = WindowOf(session);
  const std::string page = window ? window->CurrentPageName() : std::string();
  if (page == "QuickStart" || page == "InstantaneousQ" || page == "Analysis") {
    window->ReShowPage();
  } else {
    session->CheckAndRunAnalysis();
  }
  return true;
}

void Application::SelectNextPage(int step) {
  SessionWindow* window = WindowOf(GetActiveSession());
  if (!window) return;
  constexpr int kTabs = static_cast<int>(std::size(kTabPages));
  int shown = 0;
  for (int tab = 0; tab < kTabs; ++tab) {
    if (window->CurrentPageName() == kTabPages[tab]) shown = tab;
  }
  window->SelectPage(((shown + step) % kTabs + kTabs) % kTabs);
}

bool Application::SelectPage(const std::string& page) {
  CSession* session = GetActiveSession();
  SessionWindow* window = WindowOf(session);
  if (!window) return true;
  for (int tab = 0; tab < static_cast<int>(std::size(kTabPages)); ++tab) {
    if (text::EqualsIgnoreCase(page, kTabPages[tab])) {
      window->SelectPage(tab);
      return true;
    }
  }
  return false;
}

bool Application::SetReportUserStage(const std::string& value, const std::string& unit) {
  CSession* session = GetActiveSession();
  if (!session) {
    ShowMessage(kError, "Error", "FileMustBeOpen");
    return false;
  }
  session->SetReportUserStage(text::ReadLeadingNumber(value), unit);
  return true;
}

HRESULT Application::get_ReportUserStage(const std::string& unit, double* out) {
  if (!out) return E_POINTER;
  *out = 0.0;
  return ComBoundary(IApplication::kIid, kSource, [&] {
    if (CSession* session = GetActiveSession()) {
      *out = session->GetReportUserStage(unit);
    } else {
      ShowMessage(kError, "Error", "FileMustBeOpen");
    }
    return S_OK;
  });
}

bool Application::ShowHelp() {
  const std::string path = program_folder_ + "QuickStart.pdf";
  // A guide that is there but that the desktop's viewer did not show is not the file's fault.
  if (!fs::IsRegularFile(path)) {
    ShowMessage(kError, "Error", "UnableToOpenFile", path);
  } else if (!ui::Launch().OpenDocument(path)) {
    ShowMessage(kError, "Error", "UnableToShowGuide", path);
  }
  return true;
}

void Application::ShowAllData() {
  CSession* session = GetActiveSession();
  SessionWindow* window = WindowOf(session);
  if (!window) return;
  const auto inspector = CreateComObject<IObjectInspector>(base::kClsidObjectInspector);
  if (!inspector) return;
  const ComPtr<IAnalysisData> page = session->GetPage(window->CurrentPageName());
  if (!page) return;
  ComPtr<IDispatch> results;
  Check<IAnalysisData>(page->get_Results(results.put()));
  if (results) Check<IObjectInspector>(inspector->Add("Results", results.get()));
  LONG count = 0;
  Check<IAnalysisData>(page->get_SourceCount(&count));
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IDispatch> source;
    std::string name;
    Check<IAnalysisData>(page->GetSourceSessionByIndex(i, source.put()));
    Check<IAnalysisData>(page->get_SourceName(i, &name));
    if (source) Check<IObjectInspector>(inspector->Add(name, source.get()));
  }
  Check<IObjectInspector>(inspector->Show(0));
}

}  // namespace tessaron
