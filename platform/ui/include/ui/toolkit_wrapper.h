// Toolkits that pass every member on to another: a decorator (a script channel, a test's stand-in
// for the user) derives from ToolkitWrapper and from the wrappers of the interfaces it watches,
// and overrides only what it watches.
#pragma once

#include "ui/toolkit.h"

namespace ui {

// Each accessor answers the target's interface, so an unwatched interface reaches the target
// untouched; a decorator that also derives from, say, TreeViewsWrapper overrides tree_views() to
// answer *this, and then its overrides see every call made through Current().
class ToolkitWrapper : public Toolkit {
 public:
  // `target` outlives the wrapper.
  explicit ToolkitWrapper(Toolkit& target) : target_(target) {}
  // The toolkit bound at construction; the reference cannot be reseated, so one wrapper always
  // forwards to the same toolkit.
  Toolkit& target() const { return target_; }

  // Asked on every call and never cached, so the answer is whatever the target's accessor answers
  // at that moment.
  WindowSystem& windows() override { return target_.windows(); }
  TabStrips& tab_strips() override { return target_.tab_strips(); }
  TreeViews& tree_views() override { return target_.tree_views(); }
  PageHosts& pages() override { return target_.pages(); }
  Dialogs& dialogs() override { return target_.dialogs(); }
  ProgressWindows& progress() override { return target_.progress(); }
  EventLoop& loop() override { return target_.loop(); }
  Launcher& launcher() override { return target_.launcher(); }
  Painting& painting() override { return target_.painting(); }
  Metrics& metrics() override { return target_.metrics(); }

 private:
  // A reference member leaves the wrapper without copy assignment.
  Toolkit& target_;
};

// Forwards every page-host call unchanged to the interface it was built on; a decorator overrides
// the calls it watches and calls this class's member to pass each one on.
class PageHostsWrapper : public PageHosts {
 public:
  explicit PageHostsWrapper(PageHosts& target) : target_(target) {}

  void ShowPage(WindowHandle host, const std::string& url,
                std::shared_ptr<ScriptObjects> objects) override {
    // Moving the shared pointer hands the caller's reference on to the target without taking
    // another.
    target_.ShowPage(host, url, std::move(objects));
  }
  bool RunHtmlDialog(WindowHandle owner, const std::string& caption, const std::string& url,
                     std::shared_ptr<ScriptObjects> objects) override {
    return target_.RunHtmlDialog(owner, caption, url, std::move(objects));
  }
  void ObjectsHanded(WindowHandle host) override { target_.ObjectsHanded(host); }
  bool OfferKey(WindowHandle host, const KeyEvent& event) override {
    return target_.OfferKey(host, event);
  }

 protected:
  // Protected, so a wrapper is never destroyed through a PageHostsWrapper pointer; the decorator
  // deriving from it owns its lifetime.
  ~PageHostsWrapper() = default;

 private:
  PageHosts& target_;
};

// Forwards every tree-view call unchanged; `listener` reaches the target as given, so the tree's
// events go straight to it and never pass through the wrapper unless a decorator overrides
// CreateTreeView with a listener of its own.
class TreeViewsWrapper : public TreeViews {
 public:
  explicit TreeViewsWrapper(TreeViews& target) : target_(target) {}

  WindowHandle CreateTreeView(WindowHandle parent, const Rect& rect, bool visible,
                              TreeViewListener* listener) override {
    return target_.CreateTreeView(parent, rect, visible, listener);
  }
  void SetTreeImages(WindowHandle tree, std::vector<std::string> images) override {
    // The image list is moved on, not copied.
    target_.SetTreeImages(tree, std::move(images));
  }
  TreeItem InsertItem(WindowHandle tree, TreeItem parent, const TreeItemSpec& desc) override {
    return target_.InsertItem(tree, parent, desc);
  }
  void RemoveItem(WindowHandle tree, TreeItem item) override { target_.RemoveItem(tree, item); }
  void ClearItems(WindowHandle tree) override { target_.ClearItems(tree); }
  TreeItem ItemParent(WindowHandle tree, TreeItem item) const override {
    return target_.ItemParent(tree, item);
  }
  std::vector<TreeItem> ItemChildren(WindowHandle tree, TreeItem item) const override {
    return target_.ItemChildren(tree, item);
  }
  TreeItemSpec Item(WindowHandle tree, TreeItem item) const override {
    return target_.Item(tree, item);
  }
  void SetItemText(WindowHandle tree, TreeItem item, std::string_view text) override {
    target_.SetItemText(tree, item, text);
  }
  void SelectItem(WindowHandle tree, TreeItem item) override { target_.SelectItem(tree, item); }
  TreeItem SelectedItem(WindowHandle tree) const override { return target_.SelectedItem(tree); }
  void ExpandItem(WindowHandle tree, TreeItem item) override { target_.ExpandItem(tree, item); }
  bool IsExpanded(WindowHandle tree, TreeItem item) const override {
    return target_.IsExpanded(tree, item);
  }
  void EditLabel(WindowHandle tree, TreeItem item) override { target_.EditLabel(tree, item); }
  void SetRedraw(WindowHandle tree, bool on) override { target_.SetRedraw(tree, on); }
  TreeItem HitTest(WindowHandle tree, TreePoint at) const override {
    return target_.HitTest(tree, at);
  }
  void SetDropHighlight(WindowHandle tree, TreeItem item) override {
    target_.SetDropHighlight(tree, item);
  }
  TreeItem DropHighlight(WindowHandle tree) const override { return target_.DropHighlight(tree); }
  void BeginDragImage(WindowHandle tree, TreeItem item, TreePoint at) override {
    target_.BeginDragImage(tree, item, at);
  }
  void MoveDragImage(WindowHandle tree, TreePoint at) override { target_.MoveDragImage(tree, at); }
  void ShowDragImage(WindowHandle tree, bool shown) override { target_.ShowDragImage(tree, shown); }
  void EndDragImage(WindowHandle tree) override { target_.EndDragImage(tree); }

 protected:
  ~TreeViewsWrapper() = default;

 private:
  TreeViews& target_;
};

// What the user does in a box, form or chooser is the target's; the rules every toolkit shares
// (Dialogs' public members) run once, in the wrapper.
class DialogsWrapper : public Dialogs {
 public:
  // The target is called only through its Do* members; the public rule members of Dialogs are not
  // forwarded.
  explicit DialogsWrapper(Dialogs& target) : target_(target) {}

 protected:
  ~DialogsWrapper() = default;
  // Calling the target's Do* member skips the target's public rules, so those rules run once, in
  // the wrapper, and not a second time in the target.
  int DoMessageBox(const MessageBoxRequest& request) override {
    return target_.DoMessageBox(request);
  }
  std::optional<std::vector<std::string>> DoForm(const FormRequest& request) override {
    return target_.DoForm(request);
  }
  std::optional<FileChoice> DoFileChooser(const FileChooserRequest& request) override {
    return target_.DoFileChooser(request);
  }
  // Answers exactly what the target's menu answers.
  int DoMenu(const MenuRequest& request) override { return target_.DoMenu(request); }

 private:
  Dialogs& target_;
};

class ProgressWindowsWrapper : public ProgressWindows {
 public:
  // Forwards every progress-window call unchanged to the interface it was built on.
  explicit ProgressWindowsWrapper(ProgressWindows& target) : target_(target) {}

  WindowHandle OpenProgress(WindowHandle owner, std::string_view title) override {
    return target_.OpenProgress(owner, title);
  }
  void SetStep(WindowHandle w, std::string_view text) override { target_.SetStep(w, text); }
  void SetStatus(WindowHandle w, std::string_view text) override { target_.SetStatus(w, text); }
  // `done` and `total` pass on as given; any check of their range is the target's.
  void SetProgress(WindowHandle w, long done, long total) override {
    target_.SetProgress(w, done, total);
  }
  void AddReport(WindowHandle w, std::string_view text) override { target_.AddReport(w, text); }
  void SetFinalText(WindowHandle w, std::string_view text) override {
    target_.SetFinalText(w, text);
  }
  // Polled as often as the caller asks; each call reads the target's current answer, so a cancel
  // set in the target shows on the next poll.
  bool CancelRequested(WindowHandle w) const override { return target_.CancelRequested(w); }

 protected:
  ~ProgressWindowsWrapper() = default;

 private:
  ProgressWindows& target_;
};

}  // namespace ui
