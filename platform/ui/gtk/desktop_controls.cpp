// The desktop toolkit's tab strips (GtkNotebook, tabs only) and tree views (GtkTreeView over
// a GtkTreeStore, with label editing and dragging one item onto another). Images are the
// program's icons ("icon:N", drawn from the icon theme), icon names of the theme, or paths of
// image files.
#include <algorithm>
#include <cstdlib>

#include "desktop_toolkit.h"

namespace ui::gtk {
namespace {

enum TreeColumn { kImageColumn, kTextColumn, kIdColumn, kColumns };
constexpr int kImageSize = 16;

// The theme's icon for the program's icon `resource_id` (ui/image_list.h).
std::string IconName(int resource_id) {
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

// The tree's point of an event at (x, y).
TreePoint PointOf(double x, double y) { return {static_cast<int>(x), static_cast<int>(y)}; }

}  // namespace

GdkPixbuf* DesktopToolkit::Image(const std::vector<std::string>& images, int index, int size) {
  if (index < 0 || index >= static_cast<int>(images.size()) || images[index].empty()) {
    return nullptr;
  }
  std::string name = images[index];
  if (name.rfind("icon:", 0) == 0) name = IconName(std::atoi(name.c_str() + 5));
  if (name.find('/') != std::string::npos) {
    return gdk_pixbuf_new_from_file_at_size(name.c_str(), size, size, nullptr);
  }
  return gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), name.c_str(), size,
                                  static_cast<GtkIconLookupFlags>(0), nullptr);
}

// ---- Tab strips ----

WindowHandle DesktopToolkit::CreateTabStrip(WindowHandle parent, const Rect& rect, bool visible,
                                            TabStripListener* listener) {
  Win* win = Add({WindowKind::kChild, parent, "", rect, visible}, nullptr, Role::kTabStrip);
  if (!win) return WindowHandle::kNone;
  win->tab_listener = listener;
  GtkWidget* notebook = gtk_notebook_new();
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
  gtk_notebook_set_show_border(GTK_NOTEBOOK(notebook), FALSE);
  struct Target {
    DesktopToolkit* toolkit;
    WindowHandle strip;
  };
  g_signal_connect_data(
      notebook, "switch-page",
      G_CALLBACK(+[](GtkNotebook*, GtkWidget*, guint index, gpointer data) {
        auto* t = static_cast<Target*>(data);
        Win* strip = t->toolkit->Find(t->strip, Role::kTabStrip);
        if (!strip || strip->quiet) return;
        strip->selected_tab = static_cast<int>(index);
        if (strip->tab_listener)
          strip->tab_listener->OnTabSelected(t->strip, static_cast<int>(index));
        t->toolkit->ArmIdle();
      }),
      new Target{this, win->self},
      [](gpointer data, GClosure*) { delete static_cast<Target*>(data); },
      static_cast<GConnectFlags>(0));
  PlaceChild(*win, notebook);
  return win->self;
}

void DesktopToolkit::UpdateTabLabel(Win& strip, int index) {
  GtkNotebook* notebook = GTK_NOTEBOOK(strip.outer);
  GtkWidget* page = gtk_notebook_get_nth_page(notebook, index);
  if (!page) return;
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  if (GdkPixbuf* pixbuf = Image(strip.images, strip.tabs[index].image, kImageSize)) {
    gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_pixbuf(pixbuf), FALSE, FALSE, 0);
    g_object_unref(pixbuf);
  }
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new(strip.tabs[index].text.c_str()), FALSE, FALSE, 0);
  gtk_widget_show_all(box);
  gtk_notebook_set_tab_label(notebook, page, box);
}

void DesktopToolkit::SetTabImages(WindowHandle strip, std::vector<std::string> images) {
  Win* win = Find(strip, Role::kTabStrip);
  if (!win) return;
  win->images = std::move(images);
  for (int i = 0; i < static_cast<int>(win->tabs.size()); ++i) UpdateTabLabel(*win, i);
}

int DesktopToolkit::TabCount(WindowHandle strip) const {
  const Win* win = Find(strip, Role::kTabStrip);
  return win ? static_cast<int>(win->tabs.size()) : 0;
}

void DesktopToolkit::AddTab(WindowHandle strip, std::string_view text, int image) {
  Win* win = Find(strip, Role::kTabStrip);
  if (!win) return;
  win->tabs.push_back({std::string(text), image});
  GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_show(page);
  win->quiet = true;
  gtk_notebook_append_page(GTK_NOTEBOOK(win->outer), page, nullptr);
  UpdateTabLabel(*win, static_cast<int>(win->tabs.size()) - 1);
  // The strip shows the selected tab, if any, whatever GTK chose.
  if (win->selected_tab >= 0)
    gtk_notebook_set_current_page(GTK_NOTEBOOK(win->outer), win->selected_tab);
  win->quiet = false;
}

void DesktopToolkit::RemoveTab(WindowHandle strip, int index) {
  Win* win = Find(strip, Role::kTabStrip);
  if (!win || index < 0 || index >= static_cast<int>(win->tabs.size())) return;
  win->tabs.erase(win->tabs.begin() + index);
  if (win->selected_tab == index) {
    win->selected_tab = -1;
  } else if (win->selected_tab > index) {
    --win->selected_tab;
  }
  win->quiet = true;
  gtk_notebook_remove_page(GTK_NOTEBOOK(win->outer), index);
  if (win->selected_tab >= 0)
    gtk_notebook_set_current_page(GTK_NOTEBOOK(win->outer), win->selected_tab);
  win->quiet = false;
}

void DesktopToolkit::SetTab(WindowHandle strip, int index, std::string_view text, int image) {
  Win* win = Find(strip, Role::kTabStrip);
  if (!win || index < 0 || index >= static_cast<int>(win->tabs.size())) return;
  win->tabs[index] = {std::string(text), image};
  UpdateTabLabel(*win, index);
}

std::string DesktopToolkit::TabText(WindowHandle strip, int index) const {
  const Win* win = Find(strip, Role::kTabStrip);
  if (!win || index < 0 || index >= static_cast<int>(win->tabs.size())) return {};
  return win->tabs[index].text;
}

int DesktopToolkit::TabImage(WindowHandle strip, int index) const {
  const Win* win = Find(strip, Role::kTabStrip);
  if (!win || index < 0 || index >= static_cast<int>(win->tabs.size())) return -1;
  return win->tabs[index].image;
}

void DesktopToolkit::SelectTab(WindowHandle strip, int index) {
  Win* win = Find(strip, Role::kTabStrip);
  if (!win) return;
  win->selected_tab = index >= 0 && index < static_cast<int>(win->tabs.size()) ? index : -1;
  if (win->selected_tab < 0) return;
  win->quiet = true;
  gtk_notebook_set_current_page(GTK_NOTEBOOK(win->outer), win->selected_tab);
  win->quiet = false;
}

int DesktopToolkit::SelectedTab(WindowHandle strip) const {
  const Win* win = Find(strip, Role::kTabStrip);
  return win ? win->selected_tab : -1;
}

// ---- Tree views ----

DesktopToolkit::TreeNode* DesktopToolkit::Node(Win& tree, TreeItem item) {
  const auto it = tree.items.find(static_cast<std::int32_t>(item));
  return it == tree.items.end() ? nullptr : &it->second;
}

const DesktopToolkit::TreeNode* DesktopToolkit::Node(const Win& tree, TreeItem item) const {
  const auto it = tree.items.find(static_cast<std::int32_t>(item));
  return it == tree.items.end() ? nullptr : &it->second;
}

bool DesktopToolkit::IterOf(const Win& tree, TreeItem item, GtkTreeIter* iter) const {
  const TreeNode* node = Node(tree, item);
  if (!node || !node->row) return false;
  GtkTreePath* path = gtk_tree_row_reference_get_path(node->row);
  if (!path) return false;
  const bool found = gtk_tree_model_get_iter(GTK_TREE_MODEL(tree.store), iter, path);
  gtk_tree_path_free(path);
  return found;
}

TreeItem DesktopToolkit::ItemAt(const Win& tree, GtkTreeIter* iter) const {
  gint id = 0;
  gtk_tree_model_get(GTK_TREE_MODEL(tree.store), iter, kIdColumn, &id, -1);
  return static_cast<TreeItem>(id);
}

WindowHandle DesktopToolkit::CreateTreeView(WindowHandle parent, const Rect& rect, bool visible,
                                            TreeViewListener* listener) {
  Win* win = Add({WindowKind::kChild, parent, "", rect, visible}, nullptr, Role::kTreeView);
  if (!win) return WindowHandle::kNone;
  win->tree_listener = listener;
  win->store = gtk_tree_store_new(kColumns, GDK_TYPE_PIXBUF, G_TYPE_STRING, G_TYPE_INT);
  win->tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(win->store));
  GtkTreeView* view = GTK_TREE_VIEW(win->tree);
  gtk_tree_view_set_headers_visible(view, FALSE);
  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  GtkCellRenderer* image = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(column, image, FALSE);
  gtk_tree_view_column_add_attribute(column, image, "pixbuf", kImageColumn);
  win->text_cell = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, win->text_cell, TRUE);
  gtk_tree_view_column_add_attribute(column, win->text_cell, "text", kTextColumn);
  gtk_tree_view_append_column(view, column);

  struct Target {
    DesktopToolkit* toolkit;
    WindowHandle tree;
  };
  const auto target = [this, h = win->self] { return new Target{this, h}; };
  const auto free_target = [](gpointer data, GClosure*) { delete static_cast<Target*>(data); };
  const auto flags = static_cast<GConnectFlags>(0);

  g_signal_connect_data(gtk_tree_view_get_selection(view), "changed",
                        G_CALLBACK(+[](GtkTreeSelection* s, gpointer d) {
                          auto* t = static_cast<Target*>(d);
                          Win* tree = t->toolkit->Find(t->tree, Role::kTreeView);
                          if (!tree || tree->quiet) return;
                          GtkTreeIter iter;
                          const TreeItem item = gtk_tree_selection_get_selected(s, nullptr, &iter)
                                                    ? t->toolkit->ItemAt(*tree, &iter)
                                                    : TreeItem::kNone;
                          if (item == tree->selected) return;
                          tree->selected = item;
                          if (tree->tree_listener)
                            tree->tree_listener->OnSelectionChanged(t->tree, item);
                          t->toolkit->ArmIdle();
                        }),
                        target(), free_target, flags);
  g_signal_connect_data(
      view, "row-activated",
      G_CALLBACK(+[](GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer d) {
        auto* t = static_cast<Target*>(d);
        Win* tree = t->toolkit->Find(t->tree, Role::kTreeView);
        GtkTreeIter iter;
        if (!tree || !gtk_tree_model_get_iter(GTK_TREE_MODEL(tree->store), &iter, path)) return;
        if (tree->tree_listener) {
          tree->tree_listener->OnDoubleClick(t->tree, t->toolkit->ItemAt(*tree, &iter));
        }
        t->toolkit->ArmIdle();
      }),
      target(), free_target, flags);
  g_signal_connect_data(view, "button-press-event",
                        G_CALLBACK(+[](GtkWidget* w, GdkEventButton* e, gpointer d) -> gboolean {
                          auto* t = static_cast<Target*>(d);
                          Win* tree = t->toolkit->Find(t->tree, Role::kTreeView);
                          if (!tree || e->type != GDK_BUTTON_PRESS || e->button != 3) return FALSE;
                          GtkTreePath* path = nullptr;
                          TreeItem item = TreeItem::kNone;
                          if (gtk_tree_view_get_path_at_pos(
                                  GTK_TREE_VIEW(w), static_cast<gint>(e->x),
                                  static_cast<gint>(e->y), &path, nullptr, nullptr, nullptr)) {
                            GtkTreeIter iter;
                            if (gtk_tree_model_get_iter(GTK_TREE_MODEL(tree->store), &iter, path)) {
                              item = t->toolkit->ItemAt(*tree, &iter);
                            }
                            gtk_tree_path_free(path);
                          }
                          if (tree->tree_listener) tree->tree_listener->OnRightClick(t->tree, item);
                          t->toolkit->ArmIdle();
                          return TRUE;
                        }),
                        target(), free_target, flags);
  g_signal_connect_data(win->text_cell, "edited",
                        G_CALLBACK(+[](GtkCellRendererText* cell, gchar*, gchar* text, gpointer d) {
                          auto* t = static_cast<Target*>(d);
                          g_object_set(cell, "editable", FALSE, nullptr);
                          Win* tree = t->toolkit->Find(t->tree, Role::kTreeView);
                          if (!tree) return;
                          const TreeItem item = std::exchange(tree->editing, TreeItem::kNone);
                          if (tree->tree_listener)
                            tree->tree_listener->OnLabelEditEnded(t->tree, item, text, false);
                          t->toolkit->ArmIdle();
                        }),
                        target(), free_target, flags);
  g_signal_connect_data(
      win->text_cell, "editing-canceled", G_CALLBACK(+[](GtkCellRenderer* cell, gpointer d) {
        auto* t = static_cast<Target*>(d);
        g_object_set(cell, "editable", FALSE, nullptr);
        Win* tree = t->toolkit->Find(t->tree, Role::kTreeView);
        if (!tree) return;
        const TreeItem item = std::exchange(tree->editing, TreeItem::kNone);
        const TreeNode* node = t->toolkit->Node(*tree, item);
        if (tree->tree_listener && node) {
          tree->tree_listener->OnLabelEditEnded(t->tree, item, node->desc.text, true);
        }
      }),
      target(), free_target, flags);

  // Dragging: a left press on an item and a move past the drag threshold offer the drag to
  // the listener; a drag it takes holds the mouse and reports each move and the release.
  gtk_widget_add_events(win->tree, GDK_POINTER_MOTION_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect_data(view, "button-press-event",
                        G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer d) -> gboolean {
                          auto* t = static_cast<Target*>(d);
                          Win* tree = t->toolkit->Find(t->tree, Role::kTreeView);
                          if (!tree || e->type != GDK_BUTTON_PRESS || e->button != 1) return FALSE;
                          tree->press = PointOf(e->x, e->y);
                          tree->dragged = t->toolkit->HitTest(t->tree, tree->press);
                          return FALSE;  // the tree selects the item as usual
                        }),
                        target(), free_target, flags);
  g_signal_connect_data(
      view, "motion-notify-event",
      G_CALLBACK(+[](GtkWidget* w, GdkEventMotion* e, gpointer d) -> gboolean {
        auto* t = static_cast<Target*>(d);
        Win* tree = t->toolkit->Find(t->tree, Role::kTreeView);
        if (!tree) return FALSE;
        const auto at = PointOf(e->x, e->y);
        if (tree->dragging) {
          if (tree->tree_listener) tree->tree_listener->OnDragMove(t->tree, at);
          return TRUE;
        }
        if (!(e->state & GDK_BUTTON1_MASK) || tree->dragged == TreeItem::kNone ||
            !gtk_drag_check_threshold(w, tree->press.x, tree->press.y, at.x, at.y)) {
          return FALSE;
        }
        const TreeItem item = std::exchange(tree->dragged, TreeItem::kNone);
        if (!tree->tree_listener || !tree->tree_listener->OnDragBegin(t->tree, item, tree->press)) {
          return FALSE;
        }
        if (Win* again = t->toolkit->Find(t->tree, Role::kTreeView)) {
          again->dragging = true;
          gtk_grab_add(w);
        }
        return TRUE;
      }),
      target(), free_target, flags);
  g_signal_connect_data(view, "button-release-event",
                        G_CALLBACK(+[](GtkWidget* w, GdkEventButton* e, gpointer d) -> gboolean {
                          auto* t = static_cast<Target*>(d);
                          Win* tree = t->toolkit->Find(t->tree, Role::kTreeView);
                          if (!tree) return FALSE;
                          tree->dragged = TreeItem::kNone;
                          if (!tree->dragging || e->button != 1) return FALSE;
                          tree->dragging = false;
                          gtk_grab_remove(w);
                          if (tree->tree_listener) {
                            tree->tree_listener->OnDragEnd(t->tree, PointOf(e->x, e->y));
                          }
                          t->toolkit->ArmIdle();
                          return TRUE;
                        }),
                        target(), free_target, flags);

  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(scroller), win->tree);
  gtk_widget_show(win->tree);
  PlaceChild(*win, scroller);
  return win->self;
}

void DesktopToolkit::SetTreeImages(WindowHandle tree, std::vector<std::string> images) {
  Win* win = Find(tree, Role::kTreeView);
  if (!win) return;
  win->images = std::move(images);
  for (auto& [id, node] : win->items) {
    GtkTreeIter iter;
    if (!IterOf(*win, static_cast<TreeItem>(id), &iter)) continue;
    GdkPixbuf* pixbuf = Image(win->images, node.desc.image, kImageSize);
    gtk_tree_store_set(win->store, &iter, kImageColumn, pixbuf, -1);
    if (pixbuf) g_object_unref(pixbuf);
  }
}

TreeItem DesktopToolkit::InsertItem(WindowHandle tree, TreeItem parent, const TreeItemSpec& desc) {
  Win* win = Find(tree, Role::kTreeView);
  if (!win) return TreeItem::kNone;
  GtkTreeIter parent_iter;
  const bool top = parent == TreeItem::kNone;
  if (!top && !IterOf(*win, parent, &parent_iter)) return TreeItem::kNone;
  const auto item = static_cast<TreeItem>(win->next_item++);
  GtkTreeIter iter;
  GdkPixbuf* pixbuf = Image(win->images, desc.image, kImageSize);
  gtk_tree_store_insert_with_values(win->store, &iter, top ? nullptr : &parent_iter, -1,
                                    kImageColumn, pixbuf, kTextColumn, desc.text.c_str(), kIdColumn,
                                    static_cast<gint>(item), -1);
  if (pixbuf) g_object_unref(pixbuf);
  TreeNode node;
  node.parent = parent;
  node.desc = desc;
  GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(win->store), &iter);
  node.row = gtk_tree_row_reference_new(GTK_TREE_MODEL(win->store), path);
  gtk_tree_path_free(path);
  win->items.emplace(static_cast<std::int32_t>(item), std::move(node));
  if (top) {
    win->top_items.push_back(item);
  } else {
    Node(*win, parent)->children.push_back(item);
  }
  return item;
}

void DesktopToolkit::RemoveItem(WindowHandle tree, TreeItem item) {
  Win* win = Find(tree, Role::kTreeView);
  if (!win || !Node(*win, item)) return;
  GtkTreeIter iter;
  const bool found = IterOf(*win, item, &iter);
  // The item and everything below it leave the table.
  std::vector<TreeItem> gone{item};
  for (std::size_t i = 0; i < gone.size(); ++i) {
    const TreeNode* node = Node(*win, gone[i]);
    gone.insert(gone.end(), node->children.begin(), node->children.end());
  }
  const TreeItem parent = Node(*win, item)->parent;
  if (parent == TreeItem::kNone) {
    std::erase(win->top_items, item);
  } else if (TreeNode* p = Node(*win, parent)) {
    std::erase(p->children, item);
  }
  for (const TreeItem g : gone) {
    if (win->selected == g) win->selected = TreeItem::kNone;
    if (win->editing == g) win->editing = TreeItem::kNone;
    gtk_tree_row_reference_free(Node(*win, g)->row);
    win->items.erase(static_cast<std::int32_t>(g));
  }
  win->quiet = true;
  if (found) gtk_tree_store_remove(win->store, &iter);
  win->quiet = false;
}

void DesktopToolkit::ClearItems(WindowHandle tree) {
  Win* win = Find(tree, Role::kTreeView);
  if (!win) return;
  for (auto& [id, node] : win->items) gtk_tree_row_reference_free(node.row);
  win->items.clear();
  win->top_items.clear();
  win->selected = win->editing = TreeItem::kNone;
  win->quiet = true;
  gtk_tree_store_clear(win->store);
  win->quiet = false;
}

TreeItem DesktopToolkit::ItemParent(WindowHandle tree, TreeItem item) const {
  const Win* win = Find(tree, Role::kTreeView);
  const TreeNode* node = win ? Node(*win, item) : nullptr;
  return node ? node->parent : TreeItem::kNone;
}

std::vector<TreeItem> DesktopToolkit::ItemChildren(WindowHandle tree, TreeItem item) const {
  const Win* win = Find(tree, Role::kTreeView);
  if (!win) return {};
  if (item == TreeItem::kNone) return win->top_items;
  const TreeNode* node = Node(*win, item);
  return node ? node->children : std::vector<TreeItem>{};
}

TreeItemSpec DesktopToolkit::Item(WindowHandle tree, TreeItem item) const {
  const Win* win = Find(tree, Role::kTreeView);
  const TreeNode* node = win ? Node(*win, item) : nullptr;
  return node ? node->desc : TreeItemSpec{};
}

void DesktopToolkit::SetItemText(WindowHandle tree, TreeItem item, std::string_view text) {
  Win* win = Find(tree, Role::kTreeView);
  TreeNode* node = win ? Node(*win, item) : nullptr;
  GtkTreeIter iter;
  if (!node || !IterOf(*win, item, &iter)) return;
  node->desc.text = text;
  gtk_tree_store_set(win->store, &iter, kTextColumn, node->desc.text.c_str(), -1);
}

void DesktopToolkit::SelectItem(WindowHandle tree, TreeItem item) {
  Win* win = Find(tree, Role::kTreeView);
  if (!win) return;
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(win->tree));
  GtkTreeIter iter;
  if (item != TreeItem::kNone && IterOf(*win, item, &iter)) {
    // The item is shown: its ancestors open.
    GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(win->store), &iter);
    gtk_tree_view_expand_to_path(GTK_TREE_VIEW(win->tree), path);
    gtk_tree_path_free(path);
    gtk_tree_selection_select_iter(selection, &iter);
  } else if (item == TreeItem::kNone) {
    gtk_tree_selection_unselect_all(selection);
  }
}

TreeItem DesktopToolkit::SelectedItem(WindowHandle tree) const {
  const Win* win = Find(tree, Role::kTreeView);
  return win ? win->selected : TreeItem::kNone;
}

void DesktopToolkit::ExpandItem(WindowHandle tree, TreeItem item) {
  Win* win = Find(tree, Role::kTreeView);
  GtkTreeIter iter;
  if (!win || !IterOf(*win, item, &iter)) return;
  GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(win->store), &iter);
  gtk_tree_view_expand_row(GTK_TREE_VIEW(win->tree), path, FALSE);
  gtk_tree_path_free(path);
}

bool DesktopToolkit::IsExpanded(WindowHandle tree, TreeItem item) const {
  const Win* win = Find(tree, Role::kTreeView);
  GtkTreeIter iter;
  if (!win || !IterOf(*win, item, &iter)) return false;
  GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(win->store), &iter);
  const bool expanded = gtk_tree_view_row_expanded(GTK_TREE_VIEW(win->tree), path);
  gtk_tree_path_free(path);
  return expanded;
}

void DesktopToolkit::EditLabel(WindowHandle tree, TreeItem item) {
  Win* win = Find(tree, Role::kTreeView);
  GtkTreeIter iter;
  if (!win || !IterOf(*win, item, &iter)) return;
  win->editing = item;
  g_object_set(win->text_cell, "editable", TRUE, nullptr);
  GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(win->store), &iter);
  gtk_widget_grab_focus(win->tree);
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(win->tree), path,
                           gtk_tree_view_get_column(GTK_TREE_VIEW(win->tree), 0), TRUE);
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
  if (!win) return TreeItem::kNone;
  GtkTreePath* path = nullptr;
  if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(win->tree), at.x, at.y, &path, nullptr, nullptr,
                                     nullptr)) {
    return TreeItem::kNone;
  }
  GtkTreeIter iter;
  TreeItem item = TreeItem::kNone;
  if (gtk_tree_model_get_iter(GTK_TREE_MODEL(win->store), &iter, path)) item = ItemAt(*win, &iter);
  gtk_tree_path_free(path);
  return item;
}

void DesktopToolkit::SetDropHighlight(WindowHandle tree, TreeItem item) {
  Win* win = Find(tree, Role::kTreeView);
  if (!win) return;
  GtkTreeIter iter;
  if (item != TreeItem::kNone && IterOf(*win, item, &iter)) {
    GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(win->store), &iter);
    gtk_tree_view_set_drag_dest_row(GTK_TREE_VIEW(win->tree), path,
                                    GTK_TREE_VIEW_DROP_INTO_OR_AFTER);
    gtk_tree_path_free(path);
    win->drop_highlight = item;
  } else {
    gtk_tree_view_set_drag_dest_row(GTK_TREE_VIEW(win->tree), nullptr, GTK_TREE_VIEW_DROP_BEFORE);
    win->drop_highlight = TreeItem::kNone;
  }
}

TreeItem DesktopToolkit::DropHighlight(WindowHandle tree) const {
  const Win* win = Find(tree, Role::kTreeView);
  return win && Node(*win, win->drop_highlight) ? win->drop_highlight : TreeItem::kNone;
}

void DesktopToolkit::BeginDragImage(WindowHandle tree, TreeItem item, TreePoint at) {
  Win* win = Find(tree, Role::kTreeView);
  const TreeNode* node = win ? Node(*win, item) : nullptr;
  if (!node) return;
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
  MoveDragImage(tree, at);
  ShowDragImage(tree, true);
}

void DesktopToolkit::MoveDragImage(WindowHandle tree, TreePoint at) {
  Win* win = Find(tree, Role::kTreeView);
  GdkWindow* bin = win ? gtk_tree_view_get_bin_window(GTK_TREE_VIEW(win->tree)) : nullptr;
  if (!win || !win->drag_image || !bin) return;
  int x = 0, y = 0;
  gdk_window_get_root_coords(bin, at.x, at.y, &x, &y);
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
      GdkCursor* none = gdk_cursor_new_for_display(gdk_window_get_display(bin), GDK_BLANK_CURSOR);
      gdk_window_set_cursor(bin, none);
      g_object_unref(none);
    }
  } else {
    gtk_widget_hide(win->drag_image);
    if (bin) gdk_window_set_cursor(bin, nullptr);
  }
}

void DesktopToolkit::EndDragImage(WindowHandle tree) {
  Win* win = Find(tree, Role::kTreeView);
  if (!win || !win->drag_image) return;
  ShowDragImage(tree, false);
  gtk_widget_destroy(std::exchange(win->drag_image, nullptr));
}

}  // namespace ui::gtk
