// Tab strips: a row of tabs, each a text and an image index, at most one selected, shown
// along the top or the bottom of the strip. A tab strip is a child window (created here,
// moved, shown and destroyed as a window).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/window.h"

namespace ui {

enum class TabSide { kTop, kBottom };

class TabStripListener {
 public:
  // The user selected tab `index` (a selection set by the program is not told).
  virtual void OnTabSelected(WindowHandle strip, int index) = 0;

 protected:
  ~TabStripListener() = default;
};

class TabStrips {
 public:
  // A new tab strip, a child of `parent`, its tabs along the top; kNone when the parent names
  // no window.
  virtual WindowHandle CreateTabStrip(WindowHandle parent, const Rect& rect, bool visible,
                                      TabStripListener* listener) = 0;
  // Puts the tabs along the top or the bottom of the strip.
  virtual void SetTabSide(WindowHandle strip, TabSide side) = 0;
  // The height the strip needs for its tabs with their texts and images: layouts give the
  // strip this height. 0 for no strip.
  virtual int PreferredHeight(WindowHandle strip) const = 0;
  // The images the tabs' image indexes name, by resource name in index order.
  virtual void SetTabImages(WindowHandle strip, std::vector<std::string> images) = 0;
  virtual int TabCount(WindowHandle strip) const = 0;
  // Appends a tab.
  virtual void AddTab(WindowHandle strip, std::string_view text, int image) = 0;
  // Removes tab `index`; a selected tab removed leaves none selected.
  virtual void RemoveTab(WindowHandle strip, int index) = 0;
  virtual void SetTab(WindowHandle strip, int index, std::string_view text, int image) = 0;
  virtual std::string TabText(WindowHandle strip, int index) const = 0;
  virtual int TabImage(WindowHandle strip, int index) const = 0;  // -1 for no tab
  // Selects tab `index` without telling the listener; an index out of range selects none.
  virtual void SelectTab(WindowHandle strip, int index) = 0;
  virtual int SelectedTab(WindowHandle strip) const = 0;  // -1 for none

 protected:
  ~TabStrips() = default;
};

}  // namespace ui
