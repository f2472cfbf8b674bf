// The Site Explorer's stand-in: a pane of its width that keeps its root folder, with no tree
// to select from.
#include "shell/windows/site_pane.h"
#include "ui/toolkit.h"

namespace tessaron {
namespace {

class StandInSitePane final : public SitePane {
 public:
  ~StandInSitePane() override {
    if (ui::Windows().IsWindow(window_)) ui::Windows().DestroyWindow(window_);
  }

  void Initialize(Application&) override {}
  ui::WindowHandle Create(ui::WindowHandle parent, const ui::Rect& rect) override {
    window_ =
        ui::Windows().CreateWindow({ui::WindowKind::kChild, parent, "View", rect, true}, nullptr);
    return window_;
  }
  ui::WindowHandle Window() const override { return window_; }
  void LoadPreviewPages() override {}

  void SetRootFolder(const std::string& folder) override { root_ = folder; }
  void ReloadTree() override {}
  std::optional<SiteItem> SelectedItem() const override { return std::nullopt; }
  void RefreshRatingPreview() override {}
  void Run(SiteCommand) override {}

 private:
  std::string root_;
  ui::WindowHandle window_ = ui::WindowHandle::kNone;
};

}  // namespace

std::unique_ptr<SitePane> MakeSitePane() { return std::make_unique<StandInSitePane>(); }

}  // namespace tessaron
