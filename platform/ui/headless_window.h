// The in-memory state of one headless window, shared by the files of the headless toolkit.
#pragma once

#include <unordered_map>

#include "ui/headless.h"

namespace ui {

struct Headless::Window {
  WindowKind kind = WindowKind::kChild;
  Role role = Role::kPlain;
  WindowHandle parent = WindowHandle::kNone;
  WindowHandle owner = WindowHandle::kNone;
  std::string text;
  Rect rect;
  ShowState show = ShowState::kNormal;
  WindowListener* listener = nullptr;
  std::vector<WindowHandle> children;
  std::vector<std::string> images;
  std::vector<KeyEvent> keys;
  PaintListener* painter = nullptr;
  int invalidations = 0;
  int lock_depth = 0;

  // A tab strip.
  struct Tab {
    std::string text;
    int image = 0;
  };
  TabStripListener* tab_listener = nullptr;
  std::vector<Tab> tabs;
  int selected_tab = -1;
  TabSide tab_side = TabSide::kTop;

  // A tree view.
  struct Node {
    TreeItem parent = TreeItem::kNone;
    TreeItemSpec desc;
    std::vector<TreeItem> children;
    bool expanded = false;
  };
  TreeViewListener* tree_listener = nullptr;
  std::unordered_map<std::int32_t, Node> items;
  std::vector<TreeItem> top;
  TreeItem selected = TreeItem::kNone;
  TreeItem editing = TreeItem::kNone;
  TreeItem drop_highlight = TreeItem::kNone;
  std::int32_t next_item = 1;
  bool redraw = true;
  int redraw_offs = 0;
  bool dragging = false;  // the listener took the drag that is under way
  DragImageState drag_image;

  // A page host or an HTML dialog.
  std::string page_url;
  std::shared_ptr<ScriptObjects> page_objects;
  std::vector<KeyEvent> offered_keys;

  // A progress window.
  ProgressState progress;
};

}  // namespace ui
