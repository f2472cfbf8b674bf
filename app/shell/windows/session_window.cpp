/*
 * Builds and runs the window of one open rating. Create makes the window, a child host for the
 * page view and a bottom tab strip, then asks the session list for a session with this window as
 * its view; InitTabs then adds the six tabs and shows the first page. A tab choice goes through
 * SelectTab, which sets the caption title and calls ShowPage; ShowPage navigates the page view to
 * the page's file and refills the one object map with the application, language and session
 * objects before handing it to the page. ComputeLayout places every part from the client size, and
 * OnPaint and the close-box hit test read the stored result. Handlers that can close or remove the
 * window run inside the container's HandlerScope, so the window object is not freed while they are
 * still on the stack.
 */
#include "shell/windows/session_window.h"

#include <algorithm>
#include <iterator>

#include "com/error_info.h"
#include "session/session.h"
#include "shell/windows/edit_guarded.h"
#include "shell/windows/session_window_container.h"
#include "shell/windows/window_events.h"
#include "shell/windows/window_host.h"
#include "ui/metrics.h"
#include "ui/toolkit.h"

namespace tessaron {
namespace {

// The six pages of a rating and the language keys of their names.
struct Tab {
  const char* page;
  const char* key;
};
// The array index is the tab index: tab 0 is the start tab and carries no step number, and tabs 1
// to 5 are numbered steps in the caption and on the tab labels.
constexpr Tab kTabs[] = {
    {"QuickStart", "StartHere"},          {"SiteInformation", "SiteInformation"},
    {"Stage-Area", "StageArea"},          {"ContinuousQ", "ContinuousQ"},
    {"InstantaneousQ", "InstantaneousQ"}, {"Analysis", "Analysis"},
};
constexpr int kTabCount = static_cast<int>(std::size(kTabs));

// The right and bottom edges are excluded: for a rect at x 10 with width 5, x 14 is inside and x
// 15 is not.
bool Inside(const ui::Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Only the width and height are raised to 0; x and y are kept, so a rect of a tiny client can
// start past the client's edge.
ui::Rect Clamped(int x, int y, int width, int height) {
  return {x, y, std::max(width, 0), std::max(height, 0)};
}

}  // namespace

// For an 800 x 600 client, a 20 x 18 button and a 25-pixel tab height: inner {4,4,792,592}, close
// box {776,4,20,18}, caption {4,4,792,18}, rest {4,22,792,574}, tabs {5,570,790,25} and host
// {8,26,784,544}.
CSessionWindow::Layout CSessionWindow::ComputeLayout(ui::Size client, ui::Size close_button,
                                                     int tab_height) {
  Layout l;
  l.inner = Clamped(kMargin, kMargin, client.width - 2 * kMargin, client.height - 2 * kMargin);
  const int inner_right = l.inner.x + l.inner.width;
  const int inner_bottom = l.inner.y + l.inner.height;
  // Capping at the inner size keeps the close box inside the inner rectangle when the client is
  // smaller than a button.
  const int box_width = std::min(close_button.width, l.inner.width);
  const int box_height = std::min(close_button.height, l.inner.height);
  l.close_box = {inner_right - box_width, l.inner.y, box_width, box_height};
  l.caption = {l.inner.x, l.inner.y, l.inner.width, box_height};
  const ui::Rect rest = Clamped(l.inner.x, l.inner.y + box_height, l.inner.width,
                                inner_bottom - (l.inner.y + box_height));
  const int rest_bottom = rest.y + rest.height;
  // The tabs take at most one pixel less than the rest, which leaves room for the one-pixel bottom
  // inset; a rest of height 0 gives tabs of height 0.
  const int tabs_height = std::clamp(tab_height, 0, std::max(rest.height - 1, 0));
  l.tabs = Clamped(rest.x + 1, rest_bottom - 1 - tabs_height, rest.width - 2, tabs_height);
  const int host_top = rest.y + 4;
  // The host runs from 4 pixels under the caption down to the top of the tabs; when the tabs start
  // above that, Clamped makes its height 0.
  l.host = Clamped(rest.x + 4, host_top, rest.width - 8, l.tabs.y - host_top);
  return l;
}

// A null map_ is not caught here: ShowPage raises E_POINTER on its first call.
CSessionWindow::CSessionWindow(WindowHost& app, CSessionWindowContainer& container)
    : app_(app), container_(container), map_(NewObjectMap()) {}

CSessionWindow::~CSessionWindow() {
  DetachFromSession();
  if (ui::Windows().IsWindow(window_)) {
    ui::Paint().SetPainter(window_, nullptr);
    // window_ is cleared before the window is destroyed, so OnDestroyed no longer matches the
    // handle and does not report this window to the container again.
    const ui::WindowHandle w = std::exchange(window_, ui::WindowHandle::kNone);
    ui::Windows().DestroyWindow(w);
  }
}

bool CSessionWindow::Create(ui::WindowHandle parent) {
  // 800 x 600 is only a starting size; OnSized and the container's UpdateLayout give the real one.
  window_ = ui::Windows().CreateWindow({ui::WindowKind::kChild, parent, "", {0, 0, 800, 600}, true},
                                       this);
  if (window_ == ui::WindowHandle::kNone) return false;
  ui::Paint().SetPainter(window_, this);
  host_ =
      ui::Windows().CreateWindow({ui::WindowKind::kChild, window_, "", {0, 0, 10, 25}, true}, this);
  view_.Attach(host_);
  strip_ = ui::Tabs().CreateTabStrip(window_, {0, 0, 10, 25}, false, this);
  // Without a tab strip, Session() stays null, and the container's OpenSession reports the file as
  // unopenable.
  if (strip_ == ui::WindowHandle::kNone) return true;  // a window without a session
  ui::Tabs().SetTabSide(strip_, ui::TabSide::kBottom);
  session_ = app_.Sessions().CreateSession(&app_, app_.GetTempFolder(), this);
  // A layout exists from here on, so painting and the close-box test work before the first
  // OnSized.
  layout_ = ComputeLayout(ui::Windows().ClientSize(window_), ui::Metric().MenuBarButtonSize(),
                          ui::Tabs().PreferredHeight(strip_));
  return true;
}

void CSessionWindow::InitTabs() {
  // The labels "0" to "5" are placeholders: SetTabTexts replaces them once the first page is
  // shown. If SelectPage raises, the strip is left hidden and unlabeled.
  for (int i = 0; i < kTabCount; ++i) ui::Tabs().AddTab(strip_, std::to_string(i), -1);
  SelectPage(0);
  ui::Windows().Show(strip_, ui::ShowState::kNormal);
  SetTabTexts();
}

void CSessionWindow::SelectTab(int index) {
  if (index < 0 || index >= kTabCount) return;  // no page to show: nothing changes
  // Index 2, for example, gives the "Step" text, then " 2. ", then the "StageArea" text. The
  // caption uses a period, while SetTabTexts uses a colon.
  title_ = index == 0 ? app_.GetString(kTabs[0].key)
                      : app_.GetString("Step") + " " + std::to_string(index) + ". " +
                            app_.GetString(kTabs[index].key);
  // The title changes before ShowPage runs. If the page then fails, OnTabSelected puts the old
  // title back.
  ui::Paint().Invalidate(window_);
  ShowPage(kTabs[index].page);
}

void CSessionWindow::ShowPage(const std::string& name_in) {
  // "" shows page_name_ again, and with neither set there is no page, so nothing happens.
  const std::string name = name_in.empty() ? page_name_ : name_in;
  if (name.empty()) return;
  const ui::UpdateLock lock(window_);
  const ui::WaitCursor wait;
  // page_name_ is set before navigating. If the navigation raises, it names the page that failed,
  // which OnTabSelected undoes.
  page_name_ = name;
  // These pages show the step checks and the analysis: both are run afresh first.
  if (session_ && (name == "QuickStart" || name == "InstantaneousQ" || name == "Analysis")) {
    session_->CheckAndRunAnalysis();
  }
  // The views folder plus name plus ".htm" is an absolute path, which PageUrl turns into an
  // encoded file URL.
  view_.Navigate(PageUrl(app_.GetViewsFolder() + name + ".htm"));
  if (!map_) throw ComError(E_POINTER, IObjectMap::kIid, "no object map");
  // The same map is refilled on every page, so each page sees the current objects under the same
  // keys.
  Check<IObjectMap>(map_->Add("Application", app_.Automation()));
  Check<IObjectMap>(map_->Add("Language", app_.LanguageTexts()));
  if (session_) {
    session_->UpdateSessionPath();
    // A rating that guards its edits shows its objects through stand-ins that pass the guard.
    const bool guarded = session_->GuardsEdits();
    // For a guarded rating, each shown object is wrapped by EditGuarded with the part of the
    // rating it edits; otherwise the object itself is passed.
    const auto shown = [&](IDispatch* object, const CSession::EditedPart& part) {
      return guarded ? EditGuarded(object, part, app_, app_.Sessions().RefOf(session_))
                     : ComPtr<IDispatch>(object);
    };
    // Each of the four analysis pages is put in under its own page name, whatever page is being
    // shown.
    for (const char* page : {"Stage-Area", "ContinuousQ", "InstantaneousQ", "Analysis"}) {
      const ComPtr<IAnalysisData> data = session_->GetPage(page);
      Check<IObjectMap>(
          map_->putref_Item(page, shown(data.get(), {CSession::EditedPart::kPage, page}).get()));
    }
    Check<IObjectMap>(map_->putref_Item(
        "FlowData",
        shown(session_->GetFlowData().get(), {CSession::EditedPart::kFlowData, {}}).get()));
    // Feedback and AnalysisDataSession are put in unwrapped, even for a guarded rating.
    Check<IObjectMap>(map_->putref_Item("Feedback", session_->GetStepStatus().get()));
    Check<IObjectMap>(map_->putref_Item(
        "SessionSettings",
        shown(session_->GetSettings().get(), {CSession::EditedPart::kSettings, {}}).get()));
    Check<IObjectMap>(
        map_->putref_Item("AnalysisDataSession", session_->GetAnalysisDataSession().get()));
  }
  view_.SetScriptObjects(map_.get());
}

std::string CSessionWindow::CurrentPageName() const {
  // This reads the strip's selection rather than page_name_; a selection of -1 or past the last
  // tab gives "".
  const int tab = ui::Tabs().SelectedTab(strip_);
  return tab >= 0 && tab < kTabCount ? kTabs[tab].page : "";
}

std::string CSessionWindow::GetTabLabel() const {
  if (!session_) return {};
  const std::string name = session_->GetRatingName();
  // With the English texts, a read-only rating named "Dam" gives "Dam (read only)".
  return session_->IsReadOnly() ? name + " " + app_.GetString("ReadOnly") : name;
}

void CSessionWindow::SelectPage(int tab) {
  if (tab < 0 || tab >= kTabCount) return;  // the strip keeps the page it shows
  ui::Tabs().SelectTab(strip_, tab);
  SelectTab(tab);
}

void CSessionWindow::RefreshTexts() {
  // Re-running SelectTab rebuilds the title and shows the page again in the current language; with
  // no selection (-1), SelectTab changes nothing.
  SelectTab(ui::Tabs().SelectedTab(strip_));
  SetTabTexts();
}

void CSessionWindow::Activate() {
  ui::Windows().Activate(window_);
  ui::Windows().SetFocus(window_);
}

void CSessionWindow::RequestClose() {
  // The container frees this window once the destruction below is done.
  const CSessionWindowContainer::HandlerScope scope(container_);
  // session_ is cleared first, so later handlers, such as the close box's, find no session to use.
  session_ = nullptr;
  if (ui::Windows().IsWindow(window_)) ui::Windows().DestroyWindow(window_);
}

void CSessionWindow::SetTitle(const std::string& text) { ui::Windows().SetText(window_, text); }

void CSessionWindow::SetTabTexts() {
  for (int tab = 0; tab < kTabCount; ++tab) {
    const std::string text = tab == 0 ? app_.GetString(kTabs[0].key)
                                      : app_.GetString("Step") + " " + std::to_string(tab) + ": " +
                                            app_.GetString(kTabs[tab].key);
    // Each tab keeps its current image; only its text is replaced.
    ui::Tabs().SetTab(strip_, tab, text, ui::Tabs().TabImage(strip_, tab));
  }
}

// ---- Events ----

void CSessionWindow::OnSized(ui::WindowHandle w, ui::Size client) {
  if (w != window_) return;
  const CSessionWindowContainer::HandlerScope scope(container_);
  RunEventHandler([&] {
    // The tab height is asked for again on each resize, so the layout follows the strip's current
    // preferred height.
    layout_ =
        ComputeLayout(client, ui::Metric().MenuBarButtonSize(), ui::Tabs().PreferredHeight(strip_));
    ui::Windows().Move(strip_, layout_.tabs);
    ui::Windows().Move(host_, layout_.host);
    if (!ui::Windows().IsVisible(host_)) ui::Windows().Show(host_, ui::ShowState::kNormal);
  });
}

void CSessionWindow::OnMouseButton(ui::WindowHandle w, const ui::MouseEvent& event) {
  // Only the left button's release acts.
  if (w != window_ || event.down || event.button != ui::MouseButton::kLeft) return;
  // Without a session there is nothing to close (CloseSession would take the active one).
  if (!session_ || !Inside(layout_.close_box, event.x, event.y)) return;
  const CSessionWindowContainer::HandlerScope scope(container_);
  RunEventHandler([&] { app_.CloseSession(session_); });
}

void CSessionWindow::OnCloseRequest(ui::WindowHandle w) {
  // Destroying the window leads to OnDestroyed, which reports it to the container.
  if (w == window_) ui::Windows().DestroyWindow(window_);
}

void CSessionWindow::OnDestroyed(ui::WindowHandle w) {
  // Child handles are cleared as their windows go, so nothing later acts on a dead host or strip.
  if (w == host_) host_ = ui::WindowHandle::kNone;
  if (w == strip_) strip_ = ui::WindowHandle::kNone;
  if (w != window_) return;
  window_ = host_ = strip_ = ui::WindowHandle::kNone;
  // The scope makes the container's TakeOut only queue this object; it is freed after this handler
  // ends.
  const CSessionWindowContainer::HandlerScope scope(container_);
  container_.WindowDestroyed(this);
}

void CSessionWindow::OnTabSelected(ui::WindowHandle, int index) {
  const CSessionWindowContainer::HandlerScope scope(container_);
  const std::string title = title_;
  const std::string page = page_name_;
  // RunEventHandler answers false when SelectTab raised. The old title and page name are then
  // restored, and the strip goes back to the tab of the old page, or to -1 if that page is not
  // among the tabs.
  if (!RunEventHandler([&] { SelectTab(index); })) {
    // The page could not be shown: the window stays on the page it showed.
    title_ = title;
    page_name_ = page;
    const auto it = std::find_if(std::begin(kTabs), std::end(kTabs),
                                 [&](const Tab& t) { return page == t.page; });
    ui::Tabs().SelectTab(strip_, it == std::end(kTabs) ? -1 : static_cast<int>(it - kTabs));
    ui::Paint().Invalidate(window_);
  }
}

void CSessionWindow::OnPaint(ui::WindowHandle w, ui::Canvas& canvas) {
  const ui::Size client = ui::Windows().ClientSize(w);
  // Everything past the client fill is drawn from layout_, as last computed by Create or OnSized.
  canvas.Fill({0, 0, client.width, client.height}, ui::kWhite);
  canvas.Frame(layout_.inner, ui::kBlack);
  canvas.Fill(layout_.caption, kOrange);
  canvas.Frame(layout_.caption, ui::kBlack);
  const ui::Rect& c = layout_.caption;
  // The title starts 5 pixels in from the caption's left edge, and its width never drops below 0.
  canvas.Text({c.x + 5, c.y, std::max(c.width - 5, 0), c.height}, title_, ui::kWhite);
  canvas.CloseGlyph(layout_.close_box);
}

}  // namespace tessaron
