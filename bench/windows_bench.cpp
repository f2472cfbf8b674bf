// The windows' share of opening a rating, and switching between the tabs of many open
// ratings, with the program's real frame under the headless toolkit.
//
//   BM_OpenInWindow       OpenDataSession of a rating with a year of one-minute data (525,600
//                         rows) and 200 measurements: the session window with its tabs, the
//                         session's Open, one step check and analysis run, the page shown.
//                         Each iteration also opens the file by the session alone (Open with
//                         the pages, then CheckAndRunAnalysis); the counters give that time
//                         and the windows' share of the whole
//   BM_SwitchTabs/N       the user selecting another rating's tab among N open ratings; the
//                         counter says how many pages each switch showed
//
// Figures (RelWithDebInfo on a shared 8-core machine under load; medians of 5 repetitions,
// wall time):
//   BM_OpenInWindow       35.5 ms, the session alone 34.4 ms: the windows add 1.0 %
//   BM_SwitchTabs/10, /50, /100   1.2 us, 5.0 us, 11.9 us: linear in the windows (every
//                         window is moved and shown or hidden once, the tabs set again), and
//                         no page shown: activation only brings a window forward
// Again later (one run, load 7): BM_OpenInWindow 17.2 ms, the session alone 17.5 ms (the
// windows' share within the noise); BM_SwitchTabs 1.2, 6.8 and 16.1 us, still linear.
#include "shell/application_object.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "program_sandbox.h"
#include "session/session.h"
#include "shell/windows/main_frame_window.h"
#include "year_rating.h"

namespace {

using tessaron::Application;
using tessaron::CMainFrame;
using tessaron::CSession;

// The program started in a sandbox of its own, with the pages a rating shows.
struct Sandbox : bench::ProgramSandbox {
  Sandbox() {
    for (const char* page : {"QuickStart", "SiteInformation", "Stage-Area", "ContinuousQ",
                             "InstantaneousQ", "Analysis"}) {
      bench::WriteFile(root / "work/Resources/Views" / (std::string(page) + ".htm"),
                       "<html></html>");
    }
    bench::WriteFile(LanguageFolder() / "English.xml",
                     "<root><Errors><Error>Error</Error></Errors><StartHere>Start</StartHere>"
                     "<Step>Step</Step></root>");
    app = ComPtr<Application>(new Application);
    if (!app->Init()) std::abort();
  }
  ~Sandbox() { app->Shutdown(); }

  CMainFrame& Frame() { return *static_cast<CMainFrame*>(app->Frame()); }
  // A rating folder `name` with a rating file: the year when `full`, else an empty rating.
  std::string Rating(const std::string& name, bool full) {
    const std::string path = (root / "Sites" / name / "rating.tqdata").string();
    std::filesystem::create_directories(root / "Sites" / name);
    CSession* session = app->Sessions().CreateSession(nullptr, "", nullptr);
    if (full) {
      bench::WriteYearRating(*session, path);
    } else if (!session->Save(path)) {
      std::abort();
    }
    app->Sessions().RemoveSession(session);
    return path;
  }
  // Closes every rating and frees its window.
  void CloseAll() {
    while (app->GetActiveSession()) app->CloseSession(nullptr);
    headless.DeliverAll();
    headless.ClearPageLog();
  }

  ComPtr<Application> app;
};

Sandbox& TheSandbox() {
  static Sandbox sandbox;
  return sandbox;
}

const std::string& YearRating() {
  static const std::string path = TheSandbox().Rating("Year", true);
  return path;
}

// Each iteration opens the rating twice, in turn: by the session alone (its Open with the
// pages, then CheckAndRunAnalysis) and by OpenDataSession in a new window. The time is the
// window's; the counters give the session's and the windows' share of the whole.
void BM_OpenInWindow(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Sandbox& box = TheSandbox();
  const std::string& path = YearRating();
  double session_seconds = 0, window_seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    CSession* session = box.app->Sessions().CreateSession(box.app.get(), "", nullptr);
    if (!session->Open(path, true)) std::abort();
    session->CheckAndRunAnalysis();
    const auto t1 = Clock::now();
    box.app->Sessions().RemoveSession(session);
    const auto t2 = Clock::now();
    if (!box.app->OpenDataSession(path)) std::abort();
    const auto t3 = Clock::now();
    box.CloseAll();
    const double in_session = std::chrono::duration<double>(t1 - t0).count();
    const double in_window = std::chrono::duration<double>(t3 - t2).count();
    session_seconds += in_session;
    window_seconds += in_window;
    state.SetIterationTime(in_window);
  }
  state.counters["session_ms"] = 1e3 * session_seconds / static_cast<double>(state.iterations());
  state.counters["windows_share_pct"] = 100.0 * (window_seconds - session_seconds) / window_seconds;
}

void BM_SwitchTabs(benchmark::State& state) {
  Sandbox& box = TheSandbox();
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    if (!box.app->OpenDataSession(box.Rating("Site" + std::to_string(i), false))) std::abort();
  }
  auto& container = box.Frame().Container();
  box.headless.ClearPageLog();
  int tab = 0;
  std::size_t navigations = 0;
  for (auto _ : state) {
    tab = (tab + 7) % count;
    box.headless.UserSelectTab(container.tab_strip(), tab);
    box.headless.DeliverAll();
    if (container.active_index() != tab) std::abort();
    navigations += box.headless.PageLog().size();
    box.headless.ClearPageLog();
  }
  state.counters["pages_shown_per_switch"] =
      static_cast<double>(navigations) / static_cast<double>(state.iterations());
  state.SetComplexityN(count);
  box.CloseAll();
}

BENCHMARK(BM_OpenInWindow)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchTabs)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
