// Tab and Shift+Tab in a page: the toolkit moves the keyboard from control to control of the
// page itself and, past the page's last (or before its first) control, on to the window's
// next widget, as GTK moves it between widgets. The web view's own hand-over is not used: it
// moves the focus on and then hands GTK the same key again, so a stop of the window's focus
// chain was skipped each time the keyboard left a page.
#include <gdk/gdkkeysyms.h>

#include "web_page.h"

namespace ui::gtk {
namespace {

// Moves the page's focus to its next (forward) or previous control in the order Tab follows
// (positive tab indices first, then the rest in document order), from the focused one or,
// when `entering` or none has the focus, from before the first (after the last); false when
// there is none further that way.
constexpr char kMoveFocus[] = R"((function (forward, entering) {
  const shown = (e) => e.tabIndex >= 0 && !e.disabled && e.type !== "hidden" &&
      e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden";
  const all = [...document.querySelectorAll("a[href], area[href], button, input, select, " +
      "textarea, iframe, summary, [tabindex], [contenteditable]")].filter(shown);
  const order = [...all.filter((e) => e.tabIndex > 0).sort((a, b) => a.tabIndex - b.tabIndex),
                 ...all.filter((e) => e.tabIndex === 0)];
  const at = entering ? -1 : order.indexOf(document.activeElement);
  const next = at < 0 ? (forward ? 0 : order.length - 1) : at + (forward ? 1 : -1);
  if (next < 0 || next >= order.length) return false;
  order[next].focus();
  return true;
}))";

bool Forward(GtkDirectionType direction) {
  return direction == GTK_DIR_TAB_FORWARD || direction == GTK_DIR_DOWN ||
         direction == GTK_DIR_RIGHT;
}

// A move of the page's focus under way: the view, held until the page has answered.
struct Move {
  WebKitWebView* view;
  bool forward;
  bool entering;
};

}  // namespace

void WebPage::ConnectKeyboard() {
  g_signal_connect(view_, "key-press-event", G_CALLBACK(&WebPage::OnKey), this);
  g_signal_connect(view_, "focus", G_CALLBACK(&WebPage::OnFocus), this);
}

gboolean WebPage::OnKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  const bool tab = event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_ISO_Left_Tab ||
                   event->keyval == GDK_KEY_KP_Tab;
  if (!tab || (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) return FALSE;
  const bool backward = (event->state & GDK_SHIFT_MASK) || event->keyval == GDK_KEY_ISO_Left_Tab;
  static_cast<WebPage*>(self)->MoveFocus(!backward, false);
  return TRUE;
}

gboolean WebPage::OnFocus(GtkWidget* widget, GtkDirectionType direction, gpointer self) {
  if (gtk_widget_is_focus(widget)) {
    // GTK asks the page to move the keyboard on: the page has already gone past its controls.
    g_signal_stop_emission_by_name(widget, "focus");
    return FALSE;
  }
  gtk_widget_grab_focus(widget);
  static_cast<WebPage*>(self)->MoveFocus(Forward(direction), true);
  return TRUE;
}

void WebPage::MoveFocus(bool forward, bool entering) {
  const std::string script = std::string(kMoveFocus) + "(" + (forward ? "true" : "false") + ", " +
                             (entering ? "true" : "false") + ")";
  auto* move = new Move{WEBKIT_WEB_VIEW(g_object_ref(view_)), forward, entering};
  webkit_web_view_evaluate_javascript(
      view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* move = static_cast<Move*>(data);
        JSCValue* moved =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        GtkWidget* view = GTK_WIDGET(move->view);
        // Past the page's controls, the window's next widget takes the keyboard, unless the
        // page went meanwhile or the user put the keyboard elsewhere. A page without
        // controls keeps it once it came in: its text scrolls by the keyboard.
        const bool beyond = moved && jsc_value_is_boolean(moved) && !jsc_value_to_boolean(moved);
        if (beyond && !move->entering && Of(move->view) && gtk_widget_is_focus(view)) {
          gtk_widget_child_focus(gtk_widget_get_toplevel(view),
                                 move->forward ? GTK_DIR_TAB_FORWARD : GTK_DIR_TAB_BACKWARD);
        }
        if (moved) g_object_unref(moved);
        g_object_unref(move->view);
        delete move;
      },
      move);
}

}  // namespace ui::gtk
