// Tab strips and tree views on the desktop: the window model's rules hold with GTK's widgets
// under them. What the program changes is told to the listener only where the model says (a
// tree's selection, once), never by GTK's own signals; what the user does in the widgets is.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "ui_gtk_testing/desktop_test_util.h"

namespace ui::gtk::testing {
namespace {

// The first widget of type `type` inside `widget`; null when there is none.
GtkWidget* Inside(GtkWidget* widget, GType type) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) found = Inside(GTK_WIDGET(c->data), type);
  g_list_free(children);
  return found;
}

// The shown top-level GTK window titled `title`; null when none is.
GtkWidget* TopLevel(const std::string& title) {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    const char* t = gtk_window_get_title(GTK_WINDOW(w->data));
    if (t && title == t) found = GTK_WIDGET(w->data);
  }
  g_list_free(windows);
  return found;
}

class Log final : public TreeViewListener, public TabStripListener {
 public:
  void OnSelectionChanged(WindowHandle, TreeItem item) override {
    said.push_back("select " + std::to_string(static_cast<int>(item)));
  }
  void OnLabelEditEnded(WindowHandle, TreeItem item, const std::string& text,
                        bool cancelled) override {
    said.push_back("edit " + std::to_string(static_cast<int>(item)) + " " + text +
                   (cancelled ? " cancelled" : ""));
  }
  void OnTabSelected(WindowHandle, int index) override {
    said.push_back("tab " + std::to_string(index));
  }
  std::vector<std::string> said;
};

class DesktopControlsTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    frame = toolkit().windows().CreateWindow(
        {WindowKind::kFrame, WindowHandle::kNone, "Controls", {0, 0, 400, 300}, true}, nullptr);
    ASSERT_TRUE(SpinUntil([] { return TopLevel("Controls") != nullptr; }));
  }
  static std::string Of(TreeItem item) { return std::to_string(static_cast<int>(item)); }
  Log log;
};

TEST_F(DesktopControlsTest, ATreeTellsTheProgramsSelectionOnceAndWhatTheUserDoes) {
  TreeViews& trees = toolkit().tree_views();
  const WindowHandle tree = trees.CreateTreeView(frame, {0, 0, 190, 300}, true, &log);
  const TreeItem root = trees.InsertItem(tree, TreeItem::kNone, {"Sites", 0, 0});
  const TreeItem a = trees.InsertItem(tree, root, {"A", 0, 0});
  const TreeItem b = trees.InsertItem(tree, root, {"B", 0, 0});
  const TreeItem a1 = trees.InsertItem(tree, a, {"A1", 0, 0});

  trees.SelectItem(tree, a1);
  trees.SelectItem(tree, a1);  // no change, no notice
  trees.RemoveItem(tree, a);   // a1 goes too, and the selection with it, untold
  EXPECT_EQ(log.said, std::vector<std::string>{"select " + Of(a1)});
  EXPECT_EQ(trees.SelectedItem(tree), TreeItem::kNone);
  EXPECT_EQ(trees.ItemChildren(tree, root), std::vector<TreeItem>{b});

  // The user selects the root row, then ends a label edit of B with a new text.
  log.said.clear();
  GtkTreeView* view = GTK_TREE_VIEW(Inside(TopLevel("Controls"), GTK_TYPE_TREE_VIEW));
  ASSERT_TRUE(view);
  GtkTreePath* first = gtk_tree_path_new_first();
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(view), first);
  gtk_tree_path_free(first);
  trees.ExpandItem(tree, root);
  trees.SelectItem(tree, b);  // as the program does before an edit
  trees.EditLabel(tree, b);
  GtkWidget* editor = nullptr;
  ASSERT_TRUE(SpinUntil([&] { return (editor = Inside(GTK_WIDGET(view), GTK_TYPE_ENTRY)); }));
  gtk_entry_set_text(GTK_ENTRY(editor), "New Rating");
  gtk_widget_activate(editor);
  ASSERT_TRUE(SpinUntil([&] { return log.said.size() >= 3; }));
  EXPECT_EQ(log.said, (std::vector<std::string>{"select " + Of(root), "select " + Of(b),
                                                "edit " + Of(b) + " New Rating"}));
  EXPECT_EQ(trees.Item(tree, b).text, "B");  // the program sets the text, not the tree
}

TEST_F(DesktopControlsTest, ATabStripTellsOnlyTheUsersSelection) {
  TabStrips& tabs = toolkit().tab_strips();
  const WindowHandle strip = tabs.CreateTabStrip(frame, {0, 0, 400, 30}, true, &log);
  for (const char* text : {"Start", "Step 1", "Step 2"}) tabs.AddTab(strip, text, 0);
  tabs.SelectTab(strip, 2);
  tabs.RemoveTab(strip, 0);  // the selection follows its tab
  EXPECT_EQ(tabs.SelectedTab(strip), 1);
  EXPECT_EQ(tabs.TabText(strip, 1), "Step 2");
  EXPECT_TRUE(log.said.empty());

  GtkNotebook* notebook = GTK_NOTEBOOK(Inside(TopLevel("Controls"), GTK_TYPE_NOTEBOOK));
  ASSERT_TRUE(notebook);
  EXPECT_EQ(gtk_notebook_get_current_page(notebook), 1);
  gtk_notebook_set_current_page(notebook, 0);  // as a click on the tab does
  EXPECT_EQ(log.said, std::vector<std::string>{"tab 0"});
  EXPECT_EQ(tabs.SelectedTab(strip), 0);
}

}  // namespace
}  // namespace ui::gtk::testing
