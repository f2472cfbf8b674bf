// What a tree view's GTK signals tell the window model: the selection, double-clicks
// (activated rows), right-clicks, the label editor's end, and dragging one item onto another
// (a left press on an item and a move past the drag threshold offer the drag to the listener;
// a drag it takes holds the mouse and reports each move and the release).
#include "desktop_toolkit.h"

namespace ui::gtk {
namespace {

// The tree's point of an event at (x, y).
TreePoint PointOf(double x, double y) { return {static_cast<int>(x), static_cast<int>(y)}; }

}  // namespace

class DesktopToolkit::TreeSignals {
 public:
  static void Connect(DesktopToolkit& toolkit, Win& tree);

 private:
  // What each handler is given: the toolkit and the tree, looked up at each signal.
  struct Target {
    DesktopToolkit* toolkit;
    WindowHandle tree;
    Win* Find() const { return toolkit->Find(tree, Role::kTreeView); }
  };

  static void OnSelectionChanged(GtkTreeSelection* selection, gpointer data);
  static void OnRowActivated(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn* column,
                             gpointer data);
  static gboolean OnButtonPress(GtkWidget* view, GdkEventButton* event, gpointer data);
  static gboolean OnMotion(GtkWidget* view, GdkEventMotion* event, gpointer data);
  static gboolean OnButtonRelease(GtkWidget* view, GdkEventButton* event, gpointer data);
  static void OnEdited(GtkCellRendererText* cell, gchar* path, gchar* text, gpointer data);
  static void OnEditingCanceled(GtkCellRenderer* cell, gpointer data);
};

void DesktopToolkit::ConnectTreeSignals(Win& tree) { TreeSignals::Connect(*this, tree); }

void DesktopToolkit::TreeSignals::Connect(DesktopToolkit& toolkit, Win& tree) {
  // Each connection owns its target, freed with it.
  const auto connect = [&](gpointer instance, const char* signal, GCallback handler) {
    g_signal_connect_data(
        instance, signal, handler, new Target{&toolkit, tree.self},
        [](gpointer data, GClosure*) { delete static_cast<Target*>(data); },
        static_cast<GConnectFlags>(0));
  };
  GtkTreeView* view = GTK_TREE_VIEW(tree.tree);
  gtk_widget_add_events(tree.tree, GDK_POINTER_MOTION_MASK | GDK_BUTTON_RELEASE_MASK);
  connect(gtk_tree_view_get_selection(view), "changed", G_CALLBACK(&OnSelectionChanged));
  connect(view, "row-activated", G_CALLBACK(&OnRowActivated));
  connect(view, "button-press-event", G_CALLBACK(&OnButtonPress));
  connect(view, "motion-notify-event", G_CALLBACK(&OnMotion));
  connect(view, "button-release-event", G_CALLBACK(&OnButtonRelease));
  connect(tree.text_cell, "edited", G_CALLBACK(&OnEdited));
  connect(tree.text_cell, "editing-canceled", G_CALLBACK(&OnEditingCanceled));
}

bool DesktopToolkit::UserEndLabelEdit(WindowHandle w, const std::string* text) {
  Win* tree = Find(w, Role::kTreeView);
  if (!tree || tree->editing == TreeItem::kNone) return false;
  // The open editor is the tree view's one entry child.
  GtkWidget* entry = nullptr;
  gtk_container_forall(
      GTK_CONTAINER(tree->tree),
      [](GtkWidget* child, gpointer found) {
        if (GTK_IS_ENTRY(child)) *static_cast<GtkWidget**>(found) = child;
      },
      &entry);
  if (!entry) return false;
  if (text) {
    gtk_entry_set_text(GTK_ENTRY(entry), text->c_str());
    gtk_widget_activate(entry);  // Enter
  } else {
    g_object_set(entry, "editing-canceled", TRUE, nullptr);  // Escape
    gtk_cell_editable_editing_done(GTK_CELL_EDITABLE(entry));
    gtk_cell_editable_remove_widget(GTK_CELL_EDITABLE(entry));
  }
  return true;
}

void DesktopToolkit::TreeSignals::OnSelectionChanged(GtkTreeSelection* selection, gpointer data) {
  const auto* t = static_cast<Target*>(data);
  const Win* tree = t->Find();
  if (!tree || tree->quiet) return;
  GtkTreeIter iter;
  const TreeItem item = gtk_tree_selection_get_selected(selection, nullptr, &iter)
                            ? t->toolkit->ItemAt(*tree, &iter)
                            : TreeItem::kNone;
  t->toolkit->DeliverItemSelected(t->tree, item);
  t->toolkit->ArmIdle();
}

void DesktopToolkit::TreeSignals::OnRowActivated(GtkTreeView*, GtkTreePath* path,
                                                 GtkTreeViewColumn*, gpointer data) {
  const auto* t = static_cast<Target*>(data);
  const Win* tree = t->Find();
  GtkTreeIter iter;
  if (!tree || !gtk_tree_model_get_iter(GTK_TREE_MODEL(tree->store), &iter, path)) return;
  t->toolkit->DeliverDoubleClick(t->tree, t->toolkit->ItemAt(*tree, &iter));
  t->toolkit->ArmIdle();
}

gboolean DesktopToolkit::TreeSignals::OnButtonPress(GtkWidget*, GdkEventButton* event,
                                                    gpointer data) {
  const auto* t = static_cast<Target*>(data);
  Win* tree = t->Find();
  if (!tree || event->type != GDK_BUTTON_PRESS) return FALSE;
  const TreePoint at = PointOf(event->x, event->y);
  if (event->button == 3) {
    t->toolkit->DeliverRightClick(t->tree, t->toolkit->ItemAtPoint(*tree, at.x, at.y));
    t->toolkit->ArmIdle();
    return TRUE;
  }
  if (event->button == 1) {
    tree->press = at;
    tree->pressed = t->toolkit->ItemAtPoint(*tree, at.x, at.y);
  }
  return FALSE;  // the tree selects the item as usual
}

gboolean DesktopToolkit::TreeSignals::OnMotion(GtkWidget* view, GdkEventMotion* event,
                                               gpointer data) {
  const auto* t = static_cast<Target*>(data);
  Win* tree = t->Find();
  if (!tree) return FALSE;
  const TreePoint at = PointOf(event->x, event->y);
  if (tree->dragging) {
    t->toolkit->DeliverDragMove(t->tree, at);
    return TRUE;
  }
  if (!(event->state & GDK_BUTTON1_MASK) || tree->pressed == TreeItem::kNone ||
      !gtk_drag_check_threshold(view, tree->press.x, tree->press.y, at.x, at.y)) {
    return FALSE;
  }
  const TreeItem item = std::exchange(tree->pressed, TreeItem::kNone);
  if (!t->toolkit->DeliverDragBegin(t->tree, item, tree->press)) return FALSE;
  gtk_grab_add(view);
  return TRUE;
}

gboolean DesktopToolkit::TreeSignals::OnButtonRelease(GtkWidget* view, GdkEventButton* event,
                                                      gpointer data) {
  const auto* t = static_cast<Target*>(data);
  Win* tree = t->Find();
  if (!tree) return FALSE;
  tree->pressed = TreeItem::kNone;
  if (!tree->dragging || event->button != 1) return FALSE;
  // The mouse is let go before the listener runs: what it opens (a box) needs it.
  gtk_grab_remove(view);
  t->toolkit->DeliverDragEnd(t->tree, PointOf(event->x, event->y));
  t->toolkit->ArmIdle();
  return TRUE;
}

void DesktopToolkit::TreeSignals::OnEdited(GtkCellRendererText* cell, gchar*, gchar* text,
                                           gpointer data) {
  const auto* t = static_cast<Target*>(data);
  g_object_set(cell, "editable", FALSE, nullptr);
  const std::string held = text ? text : "";
  if (t->toolkit->DeliverLabelEditEnd(t->tree, &held, false)) t->toolkit->ArmIdle();
}

void DesktopToolkit::TreeSignals::OnEditingCanceled(GtkCellRenderer* cell, gpointer data) {
  const auto* t = static_cast<Target*>(data);
  g_object_set(cell, "editable", FALSE, nullptr);
  if (t->toolkit->DeliverLabelEditEnd(t->tree, nullptr, true)) t->toolkit->ArmIdle();
}

}  // namespace ui::gtk
