/*
 * Builds and drives the program's top-level window. The constructor gets the user-interface
 * manager, its items and its accelerator tables. Create then makes the frame, the Site Explorer,
 * the Tutorial, the start page host and the session container, in that order, and lays them out.
 * UpdateLayout splits the client area between the explorer and either the start page or the
 * container, and it runs again on every size change. PreTranslateKey passes each key through the
 * accelerator tables and then to the active session's page view.
 */
#include "shell/windows/main_frame_window.h"

#include <algorithm>
#include <cstdio>

#include "base/type_library.h"
#include "com/error_info.h"
#include "com/runtime.h"
#include "shell/windows/window_events.h"
#include "shell/windows/window_host.h"
#include "ui/painting.h"
#include "ui/toolkit.h"

namespace tessaron {
namespace {

constexpr ui::Rect kDefaultRect{0, 0, 800, 600};

// A page the frame shows while it is made: one that cannot be shown leaves its window empty
// and the program starts all the same.
template <class Step>
void ShowAtStart(const char* what, Step&& step) {
  // Only ComError is caught; any other exception still leaves Create.
  try {
    step();
  } catch (const ComError& e) {
    std::fprintf(stderr, "tessaron: cannot show %s: %s\n", what, e.description().c_str());
  }
}

void AddApplicationObjects(IObjectMap* map, WindowHost& app, ICommander* commander) {
  // A null map raises E_POINTER before any Add is tried.
  if (!map) throw ComError(E_POINTER, IObjectMap::kIid, "no object map");
  Check<IObjectMap>(map->Add("Application", app.Automation()));
  Check<IObjectMap>(map->Add("Language", app.LanguageTexts()));
  Check<IObjectMap>(map->Add("Commander", commander));
}

}  // namespace

CMainFrame::CMainFrame(WindowHost& app, ICommander* commander, std::unique_ptr<SitePane> site)
    : app_(app),
      commander_(commander),
      start_map_(NewObjectMap()),
      site_(site ? std::move(site) : MakeSitePane()) {
  ui_manager_ = CreateComObject<IUIManager>(base::kClsidUIManager);
  if (!ui_manager_) throw ComError(E_POINTER, IUIManager::kIid, "no user-interface manager");
  // The manager must be initialised with the commander before its items and tables are asked for;
  // each failure leaves the constructor as a ComError.
  Check<IUIManager>(ui_manager_->Initialize(commander));
  Check<IUIManager>(ui_manager_->get_Items(items_.put()));
  // Tables come only through IUIManager2; without it both entries stay null, and LoadAccelerators
  // and PreTranslateKey skip null tables.
  if (const auto accelerators = ui_manager_.As<IUIManager2>()) {
    for (auto& table : accelerators_)
      Check<IUIManager2>(accelerators->get_Accelerators(table.put()));
  }
  site_->Initialize(app_);
}

CMainFrame::~CMainFrame() {
  start_map_ = nullptr;
  ui_manager_ = nullptr;
  if (ui::Windows().IsWindow(window_)) {
    // window_ already reads kNone while DestroyWindow runs, so the window_ branch of OnDestroyed
    // does not match this handle.
    ui::Windows().DestroyWindow(std::exchange(window_, ui::WindowHandle::kNone));
  }
}

void CMainFrame::LoadAccelerators() {
  // Items are refreshed even when there is no table to load.
  RefreshUi();
  if (!accelerators_[0]) return;
  VARIANT_BOOL loaded = VARIANT_FALSE;  // a missing or malformed file binds no key
  // Load's HRESULT is not checked, so a failed load raises nothing here.
  accelerators_[0]->Load(app_.GetAcceleratorsFolder() + "Global.acc", &loaded);
}

bool CMainFrame::Create() {
  window_ = ui::Windows().CreateWindow(
      {ui::WindowKind::kFrame, ui::WindowHandle::kNone, "", kDefaultRect, true}, this);
  // Nothing else is made when the frame window fails.
  if (window_ == ui::WindowHandle::kNone) return false;
  site_->SetRootFolder(app_.GetSitePath());
  site_->Create(window_, {0, 0, SitePane::kWidth, kDefaultRect.height});
  CreateTutorial();
  site_->LoadPreviewPages();
  // The start host starts at 10 x 25; UpdateLayout at the end of Create gives it its real bounds.
  start_host_ =
      ui::Windows().CreateWindow({ui::WindowKind::kChild, window_, "", {0, 0, 10, 25}, true}, this);
  start_page_.Attach(start_host_);
  // A start page that cannot be shown is only reported on stderr, and Create still returns true.
  ShowAtStart("the start page", [&] { ShowPage("Start"); });
  container_.Create(window_, {0, 0, SitePane::kWidth, kDefaultRect.height});
  container_.SetApplication(app_);
  container_.SetStartPage(start_host_);
  RefreshUi();
  ui::Windows().SetFocus(container_.window());
  // Layout runs last because it moves and shows the explorer, the start host and the container,
  // which must all exist by then.
  UpdateLayout();
  return true;
}

void CMainFrame::CreateTutorial() {
  tutorial_.Create({ui::WindowKind::kTopLevel,
                    window_,
                    "Tutorial",
                    {0, 0, kTutorialSize.width, kTutorialSize.height},
                    false});
  ShowAtStart("the Tutorial", [&] { ShowTutorialPage(); });
}

void CMainFrame::ShowTutorialPage() {
  // Each Tutorial showing gets a fresh map, whereas the start page reuses start_map_ on every
  // call.
  const ComPtr<IObjectMap> map = NewObjectMap();
  AddApplicationObjects(map.get(), app_, commander_.get());
  tutorial_.Navigate(PageUrl(app_.GetHelpFolder() + "Tutorial1.htm"), map.get());
}

void CMainFrame::ShowPanePagesAgain() {
  site_->LoadPreviewPages();
  ShowTutorialPage();
}

void CMainFrame::ShowPage(const std::string& name) {
  const ui::UpdateLock lock(window_);
  start_page_.Navigate(PageUrl(app_.GetViewsFolder() + name + ".htm"));
  AddApplicationObjects(start_map_.get(), app_, commander_.get());
  start_page_.SetScriptObjects(start_map_.get());
}

void CMainFrame::UpdateLayout() {
  const ui::Size client = ui::Windows().ClientSize(window_);
  const ui::WindowHandle site = site_->Window();
  // The explorer keeps its own width and only takes the client's height. With an explorer 190 wide
  // and a 1000 x 700 client, it gets {0,0,190,700} and the rest gets {190,0,810,700}.
  const int site_width = ui::Windows().Bounds(site).width;
  ui::Windows().Move(site, {0, 0, site_width, client.height});
  // A client 150 wide gives 150 - 190 = -40, which is clamped to a width of 0.
  const ui::Rect rest{site_width, 0, std::max(client.width - site_width, 0), client.height};
  ui::Windows().Move(container_.window(), rest);
  ui::Windows().Move(start_host_, rest);
  // Exactly one of the two is shown: the start page while no session window is open, and the
  // container otherwise.
  const bool open = container_.GetWindowCount() > 0;
  ui::Windows().Show(start_host_, open ? ui::ShowState::kHidden : ui::ShowState::kNormal);
  ui::Windows().Show(container_.window(), open ? ui::ShowState::kNormal : ui::ShowState::kHidden);
}

void CMainFrame::RefreshUi() {
  if (!items_) return;
  // The count is asked again on every pass: refreshing an item may add items.
  for (LONG i = 0; i < ItemCount(); ++i) {
    ComPtr<IUIItem> item;
    Check<IUIItems>(items_->get_Item(i, item.put()));
    Check<IUIItem>(item->SetProperty("Open", Variant(LONG{-1})));
    ComPtr<IDispatch> child;
    Check<IUIItem>(item->get_Child("Standard.View", child.put()));
    const auto view = child ? child.As<IUIView>() : nullptr;
    item->Refresh();
  }
}

LONG CMainFrame::ItemCount() {
  LONG count = 0;
  Check<IUIItems>(items_->get_Count(&count));
  return count;
}

bool CMainFrame::PreTranslateKey(const ui::KeyEvent& event) {
  // F12 down returns before the tables are asked, so no binding for it runs; F12 up goes on
  // through the filter.
  if (event.key == ui::Key::kF12 && event.down) return true;  // pressing F12 does nothing
  bool consumed = false;
  RunEventHandler([&] {
    for (const auto& table : accelerators_) {
      // Tables are tried in order, and the first one that answers S_OK takes the key.
      if (table && table->TranslateAccelerator(static_cast<LONG>(event.key),
                                               static_cast<LONG>(event.modifiers),
                                               ToVariantBool(event.down)) == S_OK) {
        consumed = true;
        return;
      }
    }
    // With no open session, a key that no table binds is not consumed.
    const CSessionWindow* window = container_.ActiveSessionWindow();
    if (!window) return;
    const ui::WindowHandle host = window->host();
    // The page sees the key only when its host exists and is visible and the key targets the host
    // or a window inside it.
    if (!ui::Windows().IsWindow(host) || !ui::Windows().IsVisible(host) ||
        !ui::IsSelfOrDescendant(event.target, host)) {
      return;
    }
    consumed = window->GetHtmlView().OfferKey(event);
  });
  return consumed;
}

void CMainFrame::ShowTutorial() {
  // A Tutorial the user closed is made again.
  if (tutorial_.window() == ui::WindowHandle::kNone && window_ != ui::WindowHandle::kNone) {
    CreateTutorial();
  }
  ui::Windows().Show(tutorial_.window(), ui::ShowState::kNormal);
}

void CMainFrame::HideTutorial() { ui::Windows().Show(tutorial_.window(), ui::ShowState::kHidden); }

void CMainFrame::OnCloseRequest(ui::WindowHandle w) {
  // Closing the frame asks the application to quit instead of destroying the window here.
  if (w == window_) RunEventHandler([&] { app_.Quit(); });
}

void CMainFrame::OnSized(ui::WindowHandle w, ui::Size) {
  if (w == window_) RunEventHandler([&] { UpdateLayout(); });
}

void CMainFrame::OnDestroyed(ui::WindowHandle w) {
  if (w == start_host_) start_host_ = ui::WindowHandle::kNone;
  // Destroying the frame also takes the start host with it.
  if (w == window_) window_ = start_host_ = ui::WindowHandle::kNone;
}

std::unique_ptr<MainFrame> MakeMainFrame(WindowHost& app, ICommander* commander) {
  return std::make_unique<CMainFrame>(app, commander);
}

}  // namespace tessaron
