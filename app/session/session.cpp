// The session document: its objects, pages, path, names and error record.
#include "session/session.h"

#include "base/type_library.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "statvane/type_library.h"
#include "tessaronlib/type_library.h"
#include "text/ascii.h"

namespace tessaron {

using namespace base_calls;

namespace {

// The order in which SetColumnSettings ensures the pages, which is also their order in pages_ for
// a new session.
const char* const kStandardPages[] = {"Stage-Area", "ContinuousQ", "InstantaneousQ", "Analysis"};

}  // namespace

CSession::CSession(const LanguageTexts* texts, SessionView* view) : view_(view), texts_(texts) {
  // A weak pointer to the view's alive_: once the view is destroyed it expires and GetView answers
  // null. Without a view it stays empty, which also reads as expired.
  if (view) view_alive_ = view->alive_;
  // A failed creation leaves the member null; nothing is raised here, and a later member needing
  // it raises E_POINTER.
  flow_data_ = CreateComObject<IFlowData>(tessaronlib::kClsidFlowData);
  velocity_index_ = CreateComObject<IVelocityIndex>(statvane::kClsidVelocityIndex);
  settings_ = CreateComObject<ICollection>(base::kClsidCollection);
  step_status_ = CreateComObject<ICollection>(base::kClsidCollection);
  analysis_data_session_ = CreateComObject<IDataSession>(base::kClsidDataSession);
}

CSession::~CSession() {
  // What a failed call would raise here cannot reach anyone; the session goes all the same.
  try {
    // A raised std::exception is caught and its error info dropped, so Close still runs and the
    // destructor never raises.
    StoreColumnDisplaySettings();
  } catch (const std::exception&) {
    DropErrorInfo();
  }
  Close();
}

void CSession::Close() noexcept {
  // The view is detached before it is asked to close, so nothing after this reaches it.
  if (SessionView* view = GetView()) {
    DetachView();
    view->RequestClose();
  }
  for (const auto& page : pages_) {
    // A failing Free only takes its error info; the loop goes on to the other pages, keeping Close
    // noexcept.
    if (page && FAILED(page->Free())) GetErrorInfo();
  }
  pages_.clear();
  if (step_status_ && FAILED(step_status_->Clear())) GetErrorInfo();
  flow_data_ = nullptr;
}

std::string CSession::PageName(IAnalysisData* page) {
  std::string name;
  // Require raises for a null page, and Check raises the ComError of a failed get_Name.
  Check<IAnalysisData>(Require<IAnalysisData>(page)->get_Name(&name));
  return name;
}

ComPtr<IAnalysisData> CSession::GetPage(const std::string& name) const {
  for (const auto& page : pages_) {
    // The first match in pages_ order with ASCII case ignored: "analysis" finds "Analysis".
    if (text::EqualsIgnoreCase(PageName(page.get()), name)) return page;
  }
  return nullptr;
}

void CSession::EnsurePage(const std::string& name) {
  ComPtr<IAnalysisData> page = GetPage(name);
  if (!page) {
    page = CreateComObject<IAnalysisData>(tessaronlib::kClsidAnalysisData);
    if (!page) throw ComError(E_POINTER, IAnalysisData::kIid, "cannot create the page " + name);
    Check<IAnalysisData>(page->put_Name(name));
    pages_.push_back(page);
  }
  // An existing page gets the current settings too, so a second SetColumnSettings hands the new
  // "Columns" to all four pages.
  Check<IAnalysisData>(page->put_Settings(columns_.get()));
}

void CSession::SetColumnSettings(ICollection* columns) {
  columns_ = columns;
  for (const char* name : kStandardPages) EnsurePage(name);
}

void CSession::SetError(std::string key, std::string param1, std::string param2,
                        std::string param3) {
  error_ = ErrorRecord{std::move(key), std::move(param1), std::move(param2), std::move(param3)};
}

std::string CSession::UpdateSessionPath() {
  const auto slash = path_.find_last_of('/');
  // "/a/b/r.tqdata" has its last '/' at 4, giving "/a/b/"; a path without '/' gives "".
  std::string folder = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
  Put(Require<ICollection>(settings_.get()).get(), "SessionPath", Variant(folder));
  return folder;
}

std::string CSession::GetRatingName() const {
  const auto slash = path_.find_last_of('/');
  // "/r.tqdata" has its only '/' at 0, so there is no folder to name.
  if (slash == std::string::npos || slash == 0) return {};
  const std::string folder = path_.substr(0, slash);
  const auto parent = folder.find_last_of('/');
  // "x/y/r" gives the folder "x/y" and then "y"; "y/r" gives "y" directly, with no parent '/'.
  return parent == std::string::npos ? folder : folder.substr(parent + 1);
}

std::string CSession::DateToText(double date) {
  std::string text;
  // A date that does not convert gives "".
  if (FAILED(VariantToString(Variant::Date(date), &text))) return {};
  return text;
}

std::string CSession::GetString(const std::string& key) const {
  return texts_ ? texts_->GetString(key) : std::string();
}

SessionView* CSession::GetView() const { return view_alive_.expired() ? nullptr : view_; }

void CSession::DetachView() {
  view_ = nullptr;
  // Resetting the weak pointer makes it read as expired, so GetView answers null from now on.
  view_alive_.reset();
}

}  // namespace tessaron
