// The desktop toolkit's tab strips (GtkNotebook, tabs only) and tree views (GtkTreeView over
// a GtkTreeStore, with label editing and dragging one item onto another): the window model's,
// shown in GTK widgets. Images are the
// program's icons ("icon:N", drawn from the icon theme), icon names of the theme, or paths of
// image files.
#include <algorithm>
#include <cstdlib>

#include "desktop_toolkit.h"

namespace ui::gtk {
namespace {

// The order must match the column types given to gtk_tree_store_new: image, text, then the item's
// id.
enum TreeColumn { kImageColumn, kTextColumn, kIdColumn, kColumns };
constexpr int kImageSize = 16;

// The theme's icon for the program's icon `resource_id` (ui/image_list.h).
std::string IconName(int resource_id) {
  // Any id not listed falls back to the theme's generic text icon.
  switch (resource_id) {
    case 201:
      return "folder";
    case 202:
      return "folder-open";
    case 204:
      return "x-office-spreadsheet";
    case 205:
      return "dialog-warning";
    case 215:
      return "go-home";
    default:
      return "text-x-generic";
  }
}

}  // namespace

// The pixbuf comes back with a reference the caller owns and must unref. Null comes back for an
// index out of range, an empty entry, or a file or icon that fails to load, since load errors are
// not collected.
GdkPixbuf* DesktopToolkit::Image(const std::vector<std::string>& images, int index, int size) {
  if (index < 0 || index >= static_cast<int>(images.size()) || images[index].empty()) {
    return nullptr;
  }
  std::string name = images[index];
  // The digits after the five-character prefix pick the icon; text that is not a number reads as
  // zero and takes the default icon.
  if (name.rfind("icon:", 0) == 0) name = IconName(std::atoi(name.c_str() + 5));
  // A slash marks a file path; anything else is looked up as an icon name in the default theme.
  if (name.find('/') != std::string::npos) {
    return gdk_pixbuf_new_from_file_at_size(name.c_str(), size, size, nullptr);
  }
  return gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), name.c_str(), size,
                                  static_cast<GtkIconLookupFlags>(0), nullptr);
}

// ---- Tab strips ----

void DesktopToolkit::DoCreateTabStrip(Record& record) {
  Win& win = static_cast<Win&>(record);
  GtkWidget* notebook = gtk_notebook_new();
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
  gtk_notebook_set_show_border(GTK_NOTEBOOK(notebook), FALSE);
  // Heap-allocated per strip and deleted by the destroy notify when the handler goes, so the
  // callback never holds a dangling pointer.
  struct Target {
    DesktopToolkit* toolkit;
    WindowHandle strip;
  };
  g_signal_connect_data(
      notebook, "switch-page",
      G_CALLBACK(+[](GtkNotebook*, GtkWidget*, guint index, gpointer data) {
        auto* t = static_cast<Target*>(data);
        // The strip is looked up by handle on each signal, so a switch after its record is gone
        // does nothing; a quiet strip is one the program itself is changing, and its switches are
        // not reported.
        const Win* strip = t->toolkit->Find(t->strip, Role::kTabStrip);
        if (!strip || strip->quiet) return;
        t->toolkit->DeliverTabSelected(t->strip, static_cast<int>(index));
        t->toolkit->ArmIdle();
      }),
      new Target{this, win.self},
      [](gpointer data, GClosure*) { delete static_cast<Target*>(data); },
      static_cast<GConnectFlags>(0));
  PlaceChild(win, notebook);
}

// Rebuilds the tab's whole label, icon and text, and hands GTK the new box in place of the old
// one; an index with no page does nothing.
void DesktopToolkit::UpdateTabLabel(Win& strip, int index) {
  GtkNotebook* notebook = GTK_NOTEBOOK(strip.outer);
  GtkWidget* page = gtk_notebook_get_nth_page(notebook, index);
  if (!page) return;
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  if (GdkPixbuf* pixbuf = Image(strip.images, strip.tabs[index].image, kImageSize)) {
    gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_pixbuf(pixbuf), FALSE, FALSE, 0);
    // The image widget keeps its own reference, so ours is dropped here.
    g_object_unref(pixbuf);
  }
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new(strip.tabs[index].text.c_str()), FALSE, FALSE, 0);
  gtk_widget_show_all(box);
  gtk_notebook_set_tab_label(notebook, page, box);
}

void DesktopToolkit::DoSetTabImages(Record& record) {
  Win& strip = static_cast<Win&>(record);
  for (int i = 0; i < static_cast<int>(strip.tabs.size()); ++i) UpdateTabLabel(strip, i);
}

void DesktopToolkit::DoAddTab(Record& record) {
  Win& strip = static_cast<Win&>(record);
  // Pages are empty boxes: the notebook is used only for its tabs, and content lives elsewhere.
  GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_show(page);
  // Appending the first page makes GTK switch to it; doing it quietly keeps that switch from
  // reaching the listener.
  Quietly(strip, [&] {
    gtk_notebook_append_page(GTK_NOTEBOOK(strip.outer), page, nullptr);
    // The tab is already in strip.tabs when this runs, so the new page is the last entry.
    UpdateTabLabel(strip, static_cast<int>(strip.tabs.size()) - 1);
    // The strip shows the selected tab, if any, whatever GTK chose.
    DoSelectTab(strip);
  });
}

void DesktopToolkit::DoRemoveTab(Record& record, int index) {
  Win& strip = static_cast<Win&>(record);
  Quietly(strip, [&] {
    // Removing a page can make GTK select a neighbour; the strip's own selection is put back
    // quietly afterwards.
    gtk_notebook_remove_page(GTK_NOTEBOOK(strip.outer), index);
    DoSelectTab(strip);
  });
}

void DesktopToolkit::DoSetTab(Record& record, int index) {
  UpdateTabLabel(static_cast<Win&>(record), index);
}

void DesktopToolkit::DoSelectTab(Record& record) {
  Win& strip = static_cast<Win&>(record);
  // A negative selection leaves GTK's current page as it is.
  if (strip.selected_tab < 0) return;
  Quietly(strip,
          [&] { gtk_notebook_set_current_page(GTK_NOTEBOOK(strip.outer), strip.selected_tab); });
}

// ---- Tree views ----

bool DesktopToolkit::IterOf(const Win& tree, TreeItem item, GtkTreeIter* iter) const {
  // Row references follow their rows as siblings come and go, so the id map stays valid while the
  // store changes.
  const auto it = tree.rows.find(static_cast<std::int32_t>(item));
  if (it == tree.rows.end()) return false;
  GtkTreePath* path = gtk_tree_row_reference_get_path(it->second);
  // A reference whose row has been removed gives no path.
  if (!path) return false;
  const bool found = gtk_tree_model_get_iter(GTK_TREE_MODEL(tree.store), iter, path);
  gtk_tree_path_free(path);
  return found;
}

// Reads the item's id back from the hidden id column of the row.
TreeItem DesktopToolkit::ItemAt(const Win& tree, GtkTreeIter* iter) const {
  gint id = 0;
  gtk_tree_model_get(GTK_TREE_MODEL(tree.store), iter, kIdColumn, &id, -1);
  return static_cast<TreeItem>(id);
}

TreeItem DesktopToolkit::ItemAtPoint(const Win& tree, int x, int y) const {
  GtkTreePath* path = nullptr;
  // x and y are in the tree's bin-window coordinates; a point past the last row gives kNone.
  if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(tree.tree), x, y, &path, nullptr, nullptr,
                                     nullptr)) {
    return TreeItem::kNone;
  }
  GtkTreeIter iter;
  TreeItem item = TreeItem::kNone;
  if (gtk_tree_model_get_iter(GTK_TREE_MODEL(tree.store), &iter, path)) item = ItemAt(tree, &iter);
  gtk_tree_path_free(path);
  return item;
}

void DesktopToolkit::DoCreateTreeView(Record& record) {
  Win& win = static_cast<Win&>(record);
  // Each row holds an image, its text and the item id, in the order of the TreeColumn values.
  win.store = gtk_tree_store_new(kColumns, GDK_TYPE_PIXBUF, G_TYPE_STRING, G_TYPE_INT);
  win.tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(win.store));
  GtkTreeView* view = GTK_TREE_VIEW(win.tree);
  gtk_tree_view_set_headers_visible(view, FALSE);
  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  GtkCellRenderer* image = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(column, image, FALSE);
  gtk_tree_view_column_add_attribute(column, image, "pixbuf", kImageColumn);
  // The text cell is kept so label editing can switch it to editable and put the cursor on it.
  win.text_cell = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, win.text_cell, TRUE);
  gtk_tree_view_column_add_attribute(column, win.text_cell, "text", kTextColumn);
  gtk_tree_view_append_column(view, column);
  ConnectTreeSignals(win);

  // The tree scrolls inside its own scrolled window, which is what gets placed in the parent.
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(scroller), win.tree);
  gtk_widget_show(win.tree);
  PlaceChild(win, scroller);
}

void DesktopToolkit::DoSetTreeImages(Record& record) {
  Win& tree = static_cast<Win&>(record);
  // Items without a row, such as those under an unshown parent, are skipped.
  for (const auto& [id, node] : tree.items) {
    GtkTreeIter iter;
    if (!IterOf(tree, static_cast<TreeItem>(id), &iter)) continue;
    GdkPixbuf* pixbuf = Image(tree.images, node.desc.image, kImageSize);
    // A null pixbuf clears the row's image.
    gtk_tree_store_set(tree.store, &iter, kImageColumn, pixbuf, -1);
    if (pixbuf) g_object_unref(pixbuf);
  }
}

void DesktopToolkit::DoInsertItem(Record& record, TreeItem item) {
  Win& tree = static_cast<Win&>(record);
  // The model has already recorded the item, so its node exists.
  const Node& node = *tree.NodeOf(item);
  GtkTreeIter parent_iter;
  const bool top = node.parent == TreeItem::kNone;
  // An item whose parent has no row gets no row of its own and no reference either.
  if (!top && !IterOf(tree, node.parent, &parent_iter)) return;
  GtkTreeIter iter;
  GdkPixbuf* pixbuf = Image(tree.images, node.desc.image, kImageSize);
  // Position -1 appends the row after its siblings.
  gtk_tree_store_insert_with_values(tree.store, &iter, top ? nullptr : &parent_iter, -1,
                                    kImageColumn, pixbuf, kTextColumn, node.desc.text.c_str(),
                                    kIdColumn, static_cast<gint>(item), -1);
  if (pixbuf) g_object_unref(pixbuf);
  // The reference recorded for the id is what IterOf uses later to find this row again.
  GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(tree.store), &iter);
  tree.rows[static_cast<std::int32_t>(item)] =
      gtk_tree_row_reference_new(GTK_TREE_MODEL(tree.store), path);
  gtk_tree_path_free(path);
}

void DesktopToolkit::DoRemoveItems(Record& record, const std::vector<TreeItem>& gone) {
  Win& tree = static_cast<Win&>(record);
  GtkTreeIter iter;
  // The iterator is taken before the references are freed, because IterOf finds rows only through
  // them; removing the first item's row takes every row below it along.
  const bool found = IterOf(tree, gone.front(), &iter);
  for (const TreeItem item : gone) {
    const auto it = tree.rows.find(static_cast<std::int32_t>(item));
    if (it == tree.rows.end()) continue;
    gtk_tree_row_reference_free(it->second);
    tree.rows.erase(it);
  }
  // Removing a selected row changes GTK's selection; doing it quietly keeps that change away from
  // the listener.
  if (found) Quietly(tree, [&] { gtk_tree_store_remove(tree.store, &iter); });
}

void DesktopToolkit::DoClearItems(Record& record) {
  Win& tree = static_cast<Win&>(record);
  // Every reference is freed before the store is emptied, leaving none pointing at rows that no
  // longer exist.
  for (auto& [id, row] : tree.rows) gtk_tree_row_reference_free(row);
  tree.rows.clear();
  Quietly(tree, [&] { gtk_tree_store_clear(tree.store); });
}

void DesktopToolkit::DoSetItemText(Record& record, TreeItem item) {
  Win& tree = static_cast<Win&>(record);
  GtkTreeIter iter;
  if (!IterOf(tree, item, &iter)) return;
  // Only the text column changes; the image and id stay.
  gtk_tree_store_set(tree.store, &iter, kTextColumn, tree.NodeOf(item)->desc.text.c_str(), -1);
}

void DesktopToolkit::DoSelectItem(Record& record, TreeItem item) {
  Win& tree = static_cast<Win&>(record);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(tree.tree));
  GtkTreeIter iter;
  Quietly(tree, [&] {
    // kNone clears the selection; an item with no row leaves it as it is.
    if (item == TreeItem::kNone) {
      gtk_tree_selection_unselect_all(selection);
    } else if (IterOf(tree, item, &iter)) {
      // The item is shown: its ancestors open.
      GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(tree.store), &iter);
      gtk_tree_view_expand_to_path(GTK_TREE_VIEW(tree.tree), path);
      gtk_tree_path_free(path);
      gtk_tree_selection_select_iter(selection, &iter);
    }
  });
}

void DesktopToolkit::ExpandItem(WindowHandle tree, TreeItem item) {
  Win* win = Find(tree, Role::kTreeView);
  GtkTreeIter iter;
  if (!win || !IterOf(*win, item, &iter)) return;
  GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(win->store), &iter);
  // FALSE opens only this row's level, not every descendant.
  gtk_tree_view_expand_row(GTK_TREE_VIEW(win->tree), path, FALSE);
  gtk_tree_path_free(path);
}

bool DesktopToolkit::IsExpanded(WindowHandle tree, TreeItem item) const {
  const Win* win = Find(tree, Role::kTreeView);
  GtkTreeIter iter;
  // An unknown tree or an item with no row reads as collapsed.
  if (!win || !IterOf(*win, item, &iter)) return false;
  GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(win->store), &iter);
  const bool expanded = gtk_tree_view_row_expanded(GTK_TREE_VIEW(win->tree), path);
  gtk_tree_path_free(path);
  return expanded;
}

void DesktopToolkit::DoEditLabel(Record& record, TreeItem item) {
  Win& tree = static_cast<Win&>(record);
  GtkTreeIter iter;
  if (!IterOf(tree, item, &iter)) return;
  // The text cell turns editable before the cursor is set with editing asked for, which opens the
  // entry.
  g_object_set(tree.text_cell, "editable", TRUE, nullptr);
  GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(tree.store), &iter);
  // The view needs the focus for the editor to open on the cursor's cell.
  gtk_widget_grab_focus(tree.tree);
  // The text cell named: a tree never clicked has no cell with the focus, and no editor opens.
  gtk_tree_view_set_cursor_on_cell(GTK_TREE_VIEW(tree.tree), path,
                                   gtk_tree_view_get_column(GTK_TREE_VIEW(tree.tree), 0),
                                   tree.text_cell, TRUE);
  gtk_tree_path_free(path);
}

}  // namespace ui::gtk

namespace ui::gtk {

// ---- Tree views: drawing, hit-tests, the drop highlight and the drag image ----

void DesktopToolkit::SetRedraw(WindowHandle tree, bool on) {
  // GTK draws once per frame whatever changed meanwhile: drawing on again only asks for it.
  if (Win* win = Find(tree, Role::kTreeView); win && on) gtk_widget_queue_draw(win->tree);
}

TreeItem DesktopToolkit::HitTest(WindowHandle tree, TreePoint at) const {
  const Win* win = Find(tree, Role::kTreeView);
  // An unknown tree hits nothing.
  return win ? ItemAtPoint(*win, at.x, at.y) : TreeItem::kNone;
}

// The highlight is GTK's drop-destination mark; an item with no row clears it like kNone.
void DesktopToolkit::DoSetDropHighlight(Record& record) {
  Win& tree = static_cast<Win&>(record);
  GtkTreeIter iter;
  if (tree.drop_highlight != TreeItem::kNone && IterOf(tree, tree.drop_highlight, &iter)) {
    GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(tree.store), &iter);
    // INTO_OR_AFTER marks the row itself as the target rather than a gap between rows.
    gtk_tree_view_set_drag_dest_row(GTK_TREE_VIEW(tree.tree), path,
                                    GTK_TREE_VIEW_DROP_INTO_OR_AFTER);
    gtk_tree_path_free(path);
  } else {
    // A null path removes the mark; the position passed with it is ignored.
    gtk_tree_view_set_drag_dest_row(GTK_TREE_VIEW(tree.tree), nullptr, GTK_TREE_VIEW_DROP_BEFORE);
  }
}

void DesktopToolkit::BeginDragImage(WindowHandle tree, TreeItem item, TreePoint at) {
  Win* win = Find(tree, Role::kTreeView);
  const Node* node = win ? win->NodeOf(item) : nullptr;
  if (!node) return;
  // Any earlier drag window for this tree is destroyed first, so only one ever exists per tree.
  EndDragImage(tree);
  // The item's icon and text in a small window of its own that follows the mouse.
  win->drag_image = gtk_window_new(GTK_WINDOW_POPUP);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  if (GdkPixbuf* pixbuf = Image(win->images, node->desc.image, kImageSize)) {
    gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_pixbuf(pixbuf), FALSE, FALSE, 0);
    g_object_unref(pixbuf);
  }
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new(node->desc.text.c_str()), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(win->drag_image), box);
  gtk_widget_show_all(box);
  gtk_widget_set_opacity(win->drag_image, 0.7);
  // Moving before showing makes it appear at the point rather than at wherever GTK would first
  // place it.
  MoveDragImage(tree, at);
  ShowDragImage(tree, true);
}

void DesktopToolkit::MoveDragImage(WindowHandle tree, TreePoint at) {
  Win* win = Find(tree, Role::kTreeView);
  // The point is in bin-window coordinates, the same ones HitTest takes, and is turned into screen
  // coordinates here.
  GdkWindow* bin = win ? gtk_tree_view_get_bin_window(GTK_TREE_VIEW(win->tree)) : nullptr;
  if (!win || !win->drag_image || !bin) return;
  int x = 0, y = 0;
  gdk_window_get_root_coords(bin, at.x, at.y, &x, &y);
  // The picture sits 8 pixels right of and below the point.
  gtk_window_move(GTK_WINDOW(win->drag_image), x + 8, y + 8);
}

void DesktopToolkit::ShowDragImage(WindowHandle tree, bool shown) {
  Win* win = Find(tree, Role::kTreeView);
  if (!win || !win->drag_image) return;
  GdkWindow* bin = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(win->tree));
  if (shown) {
    gtk_widget_show(win->drag_image);
    // The picture stands for the mouse cursor meanwhile.
    if (bin) {
      // The cursor is blanked only over the tree's rows, its bin window.
      GdkCursor* none = gdk_cursor_new_for_display(gdk_window_get_display(bin), GDK_BLANK_CURSOR);
      gdk_window_set_cursor(bin, none);
      g_object_unref(none);
    }
  } else {
    gtk_widget_hide(win->drag_image);
    // A null cursor returns the window to its parent's cursor.
    if (bin) gdk_window_set_cursor(bin, nullptr);
  }
}

void DesktopToolkit::EndDragImage(WindowHandle tree) {
  Win* win = Find(tree, Role::kTreeView);
  if (!win || !win->drag_image) return;
  ShowDragImage(tree, false);
  // The field is cleared before the widget goes, so later calls find no drag image and return
  // early.
  gtk_widget_destroy(std::exchange(win->drag_image, nullptr));
}

}  // namespace ui::gtk
