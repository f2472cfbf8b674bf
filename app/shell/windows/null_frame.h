// A frame that does nothing of its own, for tests and benchmarks that stand in for the program's
// windows: Create makes a bare frame window, every other member does nothing and answers
// nothing, its container holds no session window and its explorer no tree. A stand-in derives
// from it and overrides only what it watches.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/windows/main_frame.h"
#include "ui/toolkit.h"

namespace tessaron {

class NullFrame : public MainFrame, public SessionWindowContainer, public SiteExplorer {
 public:
  ~NullFrame() override {
    if (ui::Windows().IsWindow(window_)) ui::Windows().DestroyWindow(window_);
  }

  // ---- MainFrame ----
  void LoadAccelerators() override {}
  bool Create() override {
    window_ = ui::Windows().CreateWindow(
        {ui::WindowKind::kFrame, ui::WindowHandle::kNone, "", {0, 0, 800, 600}, true}, nullptr);
    return true;
  }
  ui::WindowHandle Window() const override { return window_; }
  void ShowPage(const std::string&) override {}
  void ShowPanePagesAgain() override {}
  void UpdateLayout() override {}
  void RefreshUi() override {}
  bool PreTranslateKey(const ui::KeyEvent&) override { return false; }
  void ShowTutorial() override {}
  void HideTutorial() override {}
  SessionWindowContainer& Container() override { return *this; }
  SiteExplorer& Explorer() override { return *this; }

  // ---- SessionWindowContainer ----
  SessionWindow* ActiveSessionWindow() const override { return nullptr; }
  std::vector<SessionWindow*> Windows() const override { return {}; }
  SessionWindow* OpenSession(bool, const std::string&, bool) override { return nullptr; }
  void ActivateByPath(const std::string&) override {}
  void RemoveWindow(SessionWindow*) override {}

  // ---- SiteExplorer ----
  void SetRootFolder(const std::string&) override {}
  void ReloadTree() override {}
  std::optional<SiteItem> SelectedItem() const override { return std::nullopt; }
  void RefreshRatingPreview() override {}
  void Run(SiteCommand) override {}

 private:
  ui::WindowHandle window_ = ui::WindowHandle::kNone;
};

}  // namespace tessaron
