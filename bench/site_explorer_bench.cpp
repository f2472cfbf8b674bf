// The Site Explorer's scan: a generated site of 5,000 folders and 1,000 ratings reloaded into
// the headless tree (one read of each folder, one existence test of each subfolder's rating
// file, the status line and the cancel query per folder), and the path of one item at growing
// depths. A started Application supplies the progress window, as in the program.
//
// Figures (RelWithDebInfo, medians of 3, a shared machine under load; wall time, then CPU):
//   BM_ReloadTree/50/100/20   48 to 63 ms (CPU alike) for the 6,000 items, warm cache
//   BM_ItemPath/4, /16, /64   0.26, 0.76 and 2.7 us: the ancestors walked once, the text
//                             growing with them
#include "shell/application_object.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "program_sandbox.h"
#include "shell/site_explorer/site_window.h"
#include "shell/windows/null_frame.h"
#include "ui/toolkit.h"

namespace {

namespace stdfs = std::filesystem;
using tessaron::Application;
using tessaron::CSiteWindow;

bench::ProgramSandbox& TheSandbox() {
  static bench::ProgramSandbox sandbox;
  return sandbox;
}

// A frame that is only the Site Explorer, with no session windows.
class ExplorerFrame final : public tessaron::NullFrame {
 public:
  ExplorerFrame(Application& app, std::string root) : root_(std::move(root)) {
    site_.Initialize(app);
  }
  bool Create() override {
    if (!NullFrame::Create()) return false;
    site_.SetRootFolder(root_);
    return site_.Create(Window(), {0, 0, 190, 600}) != ui::WindowHandle::kNone;
  }
  tessaron::SiteExplorer& Explorer() override { return site_; }
  CSiteWindow& Site() { return site_; }

 private:
  std::string root_;
  CSiteWindow site_;
};

// A started Application whose frame shows the site at `root`.
struct Program {
  explicit Program(const std::string& root) : app(new Application) {
    for (const char* page : {"SiteExplorer.htm", "DataInformation.htm", "AppTasks.htm"}) {
      bench::WriteFile(TheSandbox().root / "work/Resources/SiteExplorer" / page, "<html></html>");
    }
    app->SetFrameFactory(
        [root](Application& a, ICommander*) { return std::make_unique<ExplorerFrame>(a, root); });
    if (!app->Init()) std::abort();
  }
  ~Program() { app->Shutdown(); }
  CSiteWindow& Site() { return static_cast<ExplorerFrame*>(app->Frame())->Site(); }
  ComPtr<Application> app;
};

// `sites` folders, each holding `folders` plain folders and `ratings` rating folders.
std::string MakeSite(int sites, int folders, int ratings) {
  const stdfs::path root =
      TheSandbox().root / ("site-" + std::to_string(sites) + "-" + std::to_string(folders) + "-" +
                           std::to_string(ratings));
  if (stdfs::exists(root)) return root.string();
  for (int s = 0; s < sites; ++s) {
    const stdfs::path site = root / ("Site " + std::to_string(s));
    for (int f = 0; f < folders - 1; ++f) {
      stdfs::create_directories(site / ("Station " + std::to_string(f)));
    }
    for (int r = 0; r < ratings; ++r) {
      bench::WriteFile(site / ("Rating " + std::to_string(r)) / CSiteWindow::kRatingFile, "");
    }
  }
  return root.string();
}

void BM_ReloadTree(benchmark::State& state) {
  const auto sites = static_cast<int>(state.range(0));
  const std::string root =
      MakeSite(sites, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  Program program(root);
  program.Site().ReloadTree();  // a warm cache
  for (auto _ : state) program.Site().ReloadTree();
  state.counters["items"] = static_cast<double>(sites * (state.range(1) + state.range(2)));
}
// 50 sites of 99 stations: 5,000 folders with the sites; 1,000 ratings.
BENCHMARK(BM_ReloadTree)->Args({50, 100, 20})->Unit(benchmark::kMillisecond);

void BM_ItemPath(benchmark::State& state) {
  const auto depth = static_cast<int>(state.range(0));
  const stdfs::path root = TheSandbox().root / ("deep-" + std::to_string(depth));
  stdfs::path deepest = root;
  for (int d = 0; d < depth; ++d) deepest /= "Level " + std::to_string(d);
  stdfs::create_directories(deepest);
  Program program(root.string());
  CSiteWindow& site = program.Site();
  ui::TreeItem item = ui::Trees().ItemChildren(site.tree(), ui::TreeItem::kNone).at(0);
  for (auto children = ui::Trees().ItemChildren(site.tree(), item); !children.empty();
       children = ui::Trees().ItemChildren(site.tree(), item)) {
    item = children.front();
  }
  for (auto _ : state) benchmark::DoNotOptimize(site.ItemPath(item));
}
BENCHMARK(BM_ItemPath)->Arg(4)->Arg(16)->Arg(64);

}  // namespace
