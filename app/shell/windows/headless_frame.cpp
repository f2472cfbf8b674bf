/*
 * Implements the program's windows without a desktop, all made through the ui toolkit, which
 * records what they show. HeadlessFrame owns the frame window, its start page, the hidden Tutorial
 * window, the UI manager's items and accelerator tables, a HeadlessContainer of session windows
 * and a HeadlessSiteExplorer. The container calls the frame's UpdateLayout whenever its windows or
 * its active one change, so the start page shows only while no session is open. Each
 * HeadlessSessionWindow gets its session from the Application's session list and keeps a six-tab
 * strip. It navigates its page view to the selected tab's page and binds the session's objects
 * into it.
 */
#include "shell/application_object.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "base/type_library.h"
#include "base/ui_manager.h"
#include "com/error_info.h"
#include "com/runtime.h"
#include "session/session.h"
#include "shell/windows/headless_frame.h"
#include "text/ascii.h"
#include "ui/toolkit.h"

namespace tessaron {
namespace {

// Width kept free at the left for the Site Explorer; the start page and the session views fill the
// rest of the client area.
constexpr int kSiteExplorerWidth = 190;

// The six pages of a rating and the language keys of their names.
struct Tab {
  const char* page;
  const char* key;
};
// Tab index i shows kTabs[i].page. Index 0 is titled with its name alone; the others are titled as
// Step i.
constexpr Tab kTabs[] = {
    {"QuickStart", "StartHere"},          {"SiteInformation", "SiteInformation"},
    {"Stage-Area", "StageArea"},          {"ContinuousQ", "ContinuousQ"},
    {"InstantaneousQ", "InstantaneousQ"}, {"Analysis", "Analysis"},
};
constexpr int kTabCount = static_cast<int>(std::size(kTabs));

// A page that cannot be shown leaves its window empty; the program goes on.
template <class Step>
void ShowOrReport(const std::string& what, Step&& step) {
  // Only ComError is caught; any other exception reaches the caller.
  try {
    step();
  } catch (const ComError& e) {
    std::fprintf(stderr, "tessaron: cannot show %s: %s\n", what.c_str(), e.description().c_str());
  }
}

// Holds the session windows in the order they were opened, with active_ as the index of the shown
// one, or -1 for none. Every change to the windows or to the active index ends in Layout, which
// hides the others and then calls the frame's layout callback.
class HeadlessContainer final : public SessionWindowContainer {
 public:
  HeadlessContainer(Application& app, std::function<void()> layout)
      : app_(app), layout_(std::move(layout)) {}

  // The view is created hidden; the frame's UpdateLayout shows it once a session is open.
  void Create(ui::WindowHandle parent) {
    window_ =
        ui::Windows().CreateWindow({ui::WindowKind::kChild, parent, "View", {}, false}, nullptr);
  }
  ui::WindowHandle window() const { return window_; }
  bool empty() const { return windows_.empty(); }

  SessionWindow* ActiveSessionWindow() const override {
    return active_ >= 0 && active_ < static_cast<int>(windows_.size()) ? windows_[active_].get()
                                                                       : nullptr;
  }
  std::vector<SessionWindow*> Windows() const override {
    std::vector<SessionWindow*> all;
    for (const auto& w : windows_) all.push_back(w.get());
    return all;
  }
  // The session opens from `path` only when a path is given and the window has a session. Tabs are
  // set up after opening, so the first page already shows the opened session. A window that is not
  // activated is still returned, but Layout keeps it hidden.
  SessionWindow* OpenSession(bool activate, const std::string& path, bool load_pages) override {
    auto window = std::make_unique<HeadlessSessionWindow>(app_);
    window->Create(window_);
    if (!path.empty() && window->Session()) window->Session()->Open(path, load_pages);
    window->InitTabs();
    windows_.push_back(std::move(window));
    if (activate) Activate(static_cast<int>(windows_.size()) - 1);
    Layout();
    return windows_.back().get();
  }
  void ActivateByPath(const std::string& path) override {
    for (std::size_t i = 0; i < windows_.size(); ++i) {
      const CSession* s = windows_[i]->Session();
      // Paths compare ASCII case-insensitively. The first match is activated; no match changes
      // nothing.
      if (s && text::EqualsIgnoreCase(s->GetPath(), path)) return Activate(static_cast<int>(i));
    }
  }
  // A window that is not held here is ignored. Erasing destroys it and shifts the later indexes,
  // so the active index is reset and the first remaining window is activated. With none left,
  // active_ stays -1 and the frame goes back to the start page.
  void RemoveWindow(SessionWindow* window) override {
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [&](const auto& w) { return w.get() == window; });
    if (it == windows_.end()) return;
    windows_.erase(it);
    active_ = -1;
    if (!windows_.empty()) Activate(0);
    Layout();
  }

 private:
  void Activate(int index) {
    // An out-of-range index is ignored, and active_ keeps its value.
    if (index < 0 || index >= static_cast<int>(windows_.size())) return;
    active_ = index;
    windows_[index]->Activate();
    Layout();
  }
  // Only the active window shows; the frame shows the start page while none is open.
  void Layout() {
    for (std::size_t i = 0; i < windows_.size(); ++i) {
      ui::Windows().Show(windows_[i]->window(), static_cast<int>(i) == active_
                                                    ? ui::ShowState::kNormal
                                                    : ui::ShowState::kHidden);
    }
    layout_();
  }

  Application& app_;
  std::function<void()> layout_;
  ui::WindowHandle window_ = ui::WindowHandle::kNone;
  std::vector<std::unique_ptr<HeadlessSessionWindow>> windows_;
  int active_ = -1;
};

// The Site Explorer keeps its root folder; there is no tree to show without a desktop.
class HeadlessSiteExplorer final : public SiteExplorer {
 public:
  void SetRootFolder(const std::string& folder) override {
    root_ = folder;
    ReloadTree();
  }
  void ReloadTree() override {}
  std::optional<SiteItem> SelectedItem() const override { return std::nullopt; }
  void RefreshRatingPreview() override {}
  void Run(SiteCommand) override {}

 private:
  std::string root_;
};

class HeadlessFrame final : public MainFrame, ui::WindowListener {
 public:
  // The constructor fails without a UI manager, and every setup call goes through Check. The
  // accelerator tables are filled only when the manager also offers IUIManager2; otherwise both
  // stay null, and LoadAccelerators and PreTranslateKey skip them.
  HeadlessFrame(Application& app, ICommander* commander)
      : app_(app),
        commander_(commander),
        container_(std::make_unique<HeadlessContainer>(app, [this] { UpdateLayout(); })) {
    ui_manager_ = CreateComObject<IUIManager>(base::kClsidUIManager);
    if (!ui_manager_) throw ComError(E_POINTER, IUIManager::kIid, "no user-interface manager");
    Check<IUIManager>(ui_manager_->Initialize(commander));
    Check<IUIManager>(ui_manager_->get_Items(items_.put()));
    if (const auto accelerators = ui_manager_.As<IUIManager2>()) {
      for (auto& table : accelerators_)
        Check<IUIManager2>(accelerators->get_Accelerators(table.put()));
    }
  }
  // The container goes first, so its session windows are destroyed while the frame window they sit
  // in still exists and this frame, which the layout callback reaches, is still whole.
  ~HeadlessFrame() override {
    container_.reset();
    if (ui::Windows().IsWindow(window_)) ui::Windows().DestroyWindow(window_);
  }

  // The UI items are refreshed first. Only the first table is loaded, from Global.acc in the
  // accelerators folder, and a null table skips the load.
  void LoadAccelerators() override {
    RefreshUi();
    if (!accelerators_[0]) return;
    VARIANT_BOOL loaded = VARIANT_FALSE;  // a missing or malformed file binds no key
    Check<IAcceleratorTable>(
        accelerators_[0]->Load(app_.GetAcceleratorsFolder() + "Global.acc", &loaded));
  }

  // The frame window must exist before the Site Explorer root, the Tutorial and the start host.
  // The start host must exist before ShowPage navigates into it, and the container's view and
  // RefreshUi follow. Returns false only when the frame window cannot be made.
  bool Create() override {
    window_ = ui::Windows().CreateWindow(
        {ui::WindowKind::kFrame, ui::WindowHandle::kNone, "", {0, 0, 800, 600}, true}, this);
    if (window_ == ui::WindowHandle::kNone) return false;
    explorer_.SetRootFolder(app_.GetSitePath());
    CreateTutorial();
    start_host_ = ui::Windows().CreateWindow(
        {ui::WindowKind::kChild, window_, "", {0, 0, 10, 25}, true}, nullptr);
    start_page_.Attach(start_host_);
    ShowPage("Start");
    container_->Create(window_);
    RefreshUi();
    return true;
  }

  ui::WindowHandle Window() const override { return window_; }

  // A page that fails is reported and leaves the start page empty. After each navigation the
  // Application and the Commander are added to the page's object map.
  void ShowPage(const std::string& name) override {
    ShowOrReport("the page " + name, [&] {
      start_page_.Navigate(app_.GetViewsFolder() + name + ".htm");
      AddApplicationObjects(start_page_.Map());
    });
  }

  // Example: a client 800 wide gives a rectangle at x 190, 610 wide. A client narrower than 190
  // gives width 0 rather than a negative width. While the container exists, exactly one of the
  // start host and the container view is shown.
  void UpdateLayout() override {
    const ui::Size client = ui::Windows().ClientSize(window_);
    const ui::Rect rest{kSiteExplorerWidth, 0, std::max(client.width - kSiteExplorerWidth, 0),
                        client.height};
    const bool open = container_ && !container_->empty();
    ui::Windows().Move(start_host_, rest);
    ui::Windows().Show(start_host_, open ? ui::ShowState::kHidden : ui::ShowState::kNormal);
    if (!container_) return;
    ui::Windows().Move(container_->window(), rest);
    ui::Windows().Show(container_->window(),
                       open ? ui::ShowState::kNormal : ui::ShowState::kHidden);
  }

  // Without an item list there is nothing to refresh. Each item has Open set to -1, its
  // Standard.View child fetched and a Refresh, each call going through Check.
  void RefreshUi() override {
    if (!items_) return;
    // The count is asked again on every pass: refreshing an item may add items.
    for (LONG i = 0; i < ItemCount(); ++i) {
      ComPtr<IUIItem> item;
      Check<IUIItems>(items_->get_Item(i, item.put()));
      Check<IUIItem>(item->SetProperty("Open", Variant(LONG{-1})));
      ComPtr<IDispatch> view;
      Check<IUIItem>(item->get_Child("Standard.View", view.put()));
      Check<IUIItem>(item->Refresh());
    }
  }

  // F12 never reaches the tables. Any other key goes to each non-null table in turn, and the first
  // to answer S_OK consumes it.
  bool PreTranslateKey(const ui::KeyEvent& event) override {
    if (event.key == ui::Key::kF12) return event.down;  // pressing F12 does nothing
    for (const auto& table : accelerators_) {
      if (table && table->TranslateAccelerator(static_cast<LONG>(event.key),
                                               static_cast<LONG>(event.modifiers),
                                               ToVariantBool(event.down)) == S_OK) {
        return true;
      }
    }
    return false;
  }

  void ShowTutorial() override { ui::Windows().Show(tutorial_window_, ui::ShowState::kNormal); }
  void HideTutorial() override { ui::Windows().Show(tutorial_window_, ui::ShowState::kHidden); }

  SessionWindowContainer& Container() override { return *container_; }
  SiteExplorer& Explorer() override { return explorer_; }

 private:
  // Closing the frame only asks the Application to quit; nothing is destroyed here.
  void OnCloseRequest(ui::WindowHandle) override { app_.Quit(); }
  void OnSized(ui::WindowHandle, ui::Size) override { UpdateLayout(); }

  LONG ItemCount() {
    LONG count = 0;
    Check<IUIItems>(items_->get_Count(&count));
    return count;
  }

  void AddApplicationObjects(IObjectMap& map) {
    Check<IObjectMap>(map.Add("Application", static_cast<IApplication*>(&app_)));
    Check<IObjectMap>(map.Add("Commander", commander_.get()));
  }

  // The Tutorial: a window of its own over the frame, hidden until asked for.
  void CreateTutorial() {
    tutorial_window_ = ui::Windows().CreateWindow(
        {ui::WindowKind::kTopLevel, window_, "Tutorial", {0, 0, 500, 700}, false}, nullptr);
    const ui::WindowHandle host = ui::Windows().CreateWindow(
        {ui::WindowKind::kChild, tutorial_window_, "", {0, 0, 500, 700}, true}, nullptr);
    tutorial_.Attach(host);
    // Here the objects are mapped before navigating, whereas ShowPage maps them after. A failure
    // is reported and leaves the Tutorial window empty.
    ShowOrReport("the Tutorial", [&] {
      AddApplicationObjects(tutorial_.Map());
      tutorial_.Navigate(app_.GetHelpFolder() + "Tutorial1.htm");
    });
  }

  Application& app_;
  ComPtr<ICommander> commander_;
  ComPtr<IUIManager> ui_manager_;
  ComPtr<IUIItems> items_;
  // LoadAccelerators fills index 0 from Global.acc; both tables take part in PreTranslateKey.
  ComPtr<IAcceleratorTable> accelerators_[2];
  PageView start_page_;
  PageView tutorial_;
  ui::WindowHandle window_ = ui::WindowHandle::kNone;
  ui::WindowHandle start_host_ = ui::WindowHandle::kNone;
  ui::WindowHandle tutorial_window_ = ui::WindowHandle::kNone;
  std::unique_ptr<HeadlessContainer> container_;
  HeadlessSiteExplorer explorer_;
};

}  // namespace

std::unique_ptr<MainFrame> MakeHeadlessFrame(Application& app, ICommander* commander) {
  return std::make_unique<HeadlessFrame>(app, commander);
}

// ---- HeadlessSessionWindow ----

HeadlessSessionWindow::HeadlessSessionWindow(Application& app) : app_(app) {}

// Detaches from the session before destroying the window. The window may already be gone after
// RequestClose, hence the IsWindow check.
HeadlessSessionWindow::~HeadlessSessionWindow() {
  DetachFromSession();
  if (ui::Windows().IsWindow(window_)) ui::Windows().DestroyWindow(window_);
}

// The window comes first, with this as its listener, then the page host and the tab strip inside
// it. The session comes last, named by the Temp folder and given this view. The strip stays hidden
// until InitTabs.
void HeadlessSessionWindow::Create(ui::WindowHandle parent) {
  window_ = ui::Windows().CreateWindow({ui::WindowKind::kChild, parent, "", {0, 0, 800, 600}, true},
                                       this);
  host_ = ui::Windows().CreateWindow({ui::WindowKind::kChild, window_, "", {0, 0, 10, 25}, true},
                                     nullptr);
  page_.Attach(host_);
  strip_ = ui::Tabs().CreateTabStrip(window_, {0, 0, 10, 25}, false, this);
  session_ = app_.Sessions().CreateSession(&app_, app_.GetTempFolder(), this);
}

// Tabs get placeholder texts "0" to "5". The first page is shown before the strip appears, and the
// real texts replace the placeholders last.
void HeadlessSessionWindow::InitTabs() {
  for (int i = 0; i < kTabCount; ++i) ui::Tabs().AddTab(strip_, std::to_string(i), -1);
  SelectPage(0);  // a new tab strip selects its first tab
  ui::Windows().Show(strip_, ui::ShowState::kNormal);
  SetTabTexts();
}

// An unselected strip or an out-of-range index gives the empty name.
std::string HeadlessSessionWindow::CurrentPageName() const {
  const int tab = ui::Tabs().SelectedTab(strip_);
  return tab >= 0 && tab < kTabCount ? kTabs[tab].page : "";
}

void HeadlessSessionWindow::SelectPage(int tab) {
  ui::Tabs().SelectTab(strip_, tab);
  SelectTab(tab);
}

// Reselecting the current tab rebuilds the caption title and navigates the page again, then the
// tab texts are redone, so all three follow the current language.
void HeadlessSessionWindow::RefreshTexts() {
  SelectTab(ui::Tabs().SelectedTab(strip_));
  SetTabTexts();
}

void HeadlessSessionWindow::Activate() {
  ui::Windows().Activate(window_);
  ui::Windows().SetFocus(window_);
}

// Only the pointer is dropped; afterwards ShowPage maps just the Application. Destroying the
// window lets OnDestroyed clear the handles.
void HeadlessSessionWindow::RequestClose() {
  session_ = nullptr;
  if (ui::Windows().IsWindow(window_)) ui::Windows().DestroyWindow(window_);
}

void HeadlessSessionWindow::SetTitle(const std::string& text) {
  ui::Windows().SetText(window_, text);
}

// Example: index 2 gives the title of the Step string, " 2. " and the StageArea string, with the
// page Stage-Area. An out-of-range index keeps the old title and passes an empty name, which
// leaves page_name_ unchanged.
void HeadlessSessionWindow::SelectTab(int index) {
  std::string page;
  if (index >= 0 && index < kTabCount) {
    title_ = index == 0 ? app_.GetString(kTabs[0].key)
                        : app_.GetString("Step") + " " + std::to_string(index) + ". " +
                              app_.GetString(kTabs[index].key);
    page = kTabs[index].page;
  }
  ShowPage(page);
}

// page_name_ keeps the last non-empty name for ReShowPage. The view is navigated and given the
// Application even without a session. With a session, its path is updated first and then its
// objects are bound by name.
void HeadlessSessionWindow::ShowPage(const std::string& name) {
  const ui::WaitCursor wait;
  if (!name.empty()) page_name_ = name;
  // These pages show the step checks and the analysis: both are run afresh first.
  if (session_ && (name == "QuickStart" || name == "InstantaneousQ" || name == "Analysis")) {
    session_->CheckAndRunAnalysis();
  }
  page_.Navigate(app_.GetViewsFolder() + name + ".htm");
  IObjectMap& map = page_.Map();
  Check<IObjectMap>(map.Add("Application", static_cast<IApplication*>(&app_)));
  if (!session_) return;
  session_->UpdateSessionPath();
  // Only the four later steps are bound as pages; QuickStart and SiteInformation are not.
  for (const char* page : {"Stage-Area", "ContinuousQ", "InstantaneousQ", "Analysis"}) {
    Check<IObjectMap>(map.putref_Item(page, session_->GetPage(page).get()));
  }
  Check<IObjectMap>(map.putref_Item("FlowData", session_->GetFlowData().get()));
  Check<IObjectMap>(map.putref_Item("Feedback", session_->GetStepStatus().get()));
  Check<IObjectMap>(map.putref_Item("SessionSettings", session_->GetSettings().get()));
  Check<IObjectMap>(
      map.putref_Item("AnalysisDataSession", session_->GetAnalysisDataSession().get()));
}

// Example: i = 3 gives the Step string, " 3: " and the ContinuousQ string. The tab's image is
// kept, and the separator is ": " where the caption title uses ". ".
void HeadlessSessionWindow::SetTabTexts() {
  for (int i = 0; i < kTabCount; ++i) {
    const std::string text = i == 0 ? app_.GetString(kTabs[0].key)
                                    : app_.GetString("Step") + " " + std::to_string(i) + ": " +
                                          app_.GetString(kTabs[i].key);
    ui::Tabs().SetTab(strip_, i, text, ui::Tabs().TabImage(strip_, i));
  }
}

void HeadlessSessionWindow::OnTabSelected(ui::WindowHandle, int index) { SelectTab(index); }

void HeadlessSessionWindow::OnDestroyed(ui::WindowHandle w) {
  // Only the destruction of the window itself clears the handles; the host and strip handles are
  // cleared together with it.
  if (w == window_) window_ = host_ = strip_ = ui::WindowHandle::kNone;
}

}  // namespace tessaron
