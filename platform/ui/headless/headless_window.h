// What the headless toolkit keeps of one window beyond the window model's record, shared by
// the files of the headless toolkit.
#pragma once

#include <unordered_set>

#include "ui_headless/headless.h"

namespace ui {

struct Headless::Window final : WindowModel::Record {
  std::vector<KeyEvent> keys;
  PaintListener* painter = nullptr;
  int invalidations = 0;
  int lock_depth = 0;

  // A tree view.
  std::unordered_set<std::int32_t> expanded;
  bool redraw = true;
  int redraw_offs = 0;
  DragImageState drag_image;

  // A page host or an HTML dialog.
  std::string page_url;
  std::shared_ptr<ScriptObjects> page_objects;
  std::vector<KeyEvent> offered_keys;

  // A progress window.
  ProgressState progress;
};

}  // namespace ui
