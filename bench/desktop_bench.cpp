// The desktop's page bridge: a page reading a 5,000-row, six-column table whole column by
// whole column, the columns together as the data pages read them (every column's Item at once,
// then every column's GetValues at once, each step one message of the bridge), beside its
// peers, the same page receiving the same values from a plain script message handler as JSON
// text and parsing it (JSON.parse), in one reply or in one reply a column; a round trip of a
// small value; and an 800 × 600 cross-section chart served as PNG by the scheme's handler,
// drawn again (after a Redraw) and from its cache while clean. Needs a display: run it under
// scripts/xvfb-test; without one it says so and measures nothing.
//
// Figures (RelWithDebInfo, a shared machine under load (load average 40 on 8 cores), medians
// of --benchmark_repetitions=5):
//   BM_PageReadsTableColumns       before 532 ms (each reply made a value in the program's
//                                  process and copied into the page), after 200 ms (the reply's
//                                  text parsed by the page): 4.9x the one-reply peer before,
//                                  1.8x after
//   BM_PlainPageParsesTableJson    108 ms before, 109 ms after: one reply of the whole table
//   BM_PlainPageParsesColumnJson   164 ms: six replies of one column each, the messages the
//                                  bridge's page gets; the bridge is 1.2x this peer: what is
//                                  left above the one-reply peer is the web view's cost of each
//                                  long reply, not the bridge's
//   BM_PageRoundTrip               2.6 ms a get of a number
// Again later (load 7 to 12; medians of five runs of --benchmark_repetitions=5; the runs
// spread by 3x, so only the medians compare): BM_PageReadsTableColumns 127 ms (48 to 154),
// BM_PlainPageParsesTableJson 48 ms (41 to 60), BM_PlainPageParsesColumnJson 117 ms (60 to
// 134), BM_PageRoundTrip 1.4 ms: the bridge 2.6x the one-reply peer and 1.1x the six-reply
// one. Where the time goes, by profile: in the program's process the reply's conversion into a
// script string (JSStringCreateWithUTF8CString, 8 %) and the mapping and unmapping of each
// long message's buffers (page faults and TLB shootdowns, 30 %), none of it in the bridge's
// JSON writing, which the profile does not show; in the web process the same for every long
// reply. Six long replies cost that six times, which the one-reply peer pays once: the
// page's column-by-column reads, not the bridge, are what is left above it.
// Since the bridge sends the calls a page issues in one turn as one message, answered by one
// reply, and the pages read the columns together (three messages, one long reply): the
// baseline and this alternated, seven runs each (load average 24 to 47 on 8 cores; medians of
// --benchmark_repetitions=7 or 9 with --benchmark_enable_random_interleaving), the median of
// the runs' medians and of their ratios to the same run's one-reply peer:
//   BM_PageReadsTableColumns       before 213 ms (154 to 262; 2.7x, 1.9 to 3.5x), after 74 ms
//                                  (65 to 246; 1.24x, 1.1 to 1.7x, one run 0.5x)
//   BM_PlainPageParsesTableJson    73 ms before (68 to 132), 62 ms after (47 to 145)
//   BM_PlainPageParsesColumnJson   162 ms before, 154 ms after
//   BM_PageRoundTrip               2.2 ms before, 1.9 ms after
// Not profiled again; what the bridge's page does that the peer does not: two short round
// trips before the long one (ColumnCount, then the six Items), and the program writes the
// reply's text each time, which the peer has ready.
#include "ui_gtk/desktop.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "base/base_classes.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "tessaronlib/cross_section_window.h"
#include "tessaronlib/tessaronlib_classes.h"
#include "tessaronlib/type_library.h"
#include "ui/resource_url.h"
#include "ui_gtk/page_driving.h"
#include "web_page.h"

namespace {

namespace stdfs = std::filesystem;
using ui::gtk::WebPage;

constexpr LONG kRows = 5000;
constexpr int kColumns = 6;

class Named final : public ui::ScriptObjects {
 public:
  ComPtr<IDispatch> Find(std::string_view name) override {
    const auto it = objects.find(std::string(name));
    return it == objects.end() ? nullptr : it->second;
  }
  std::map<std::string, ComPtr<IDispatch>> objects;
};

// A working folder of its own with a Resources folder holding bridge.js and one page, and the
// desktop toolkit showing that page with the objects "Table" and "Chart".
struct Desktop {
  Desktop() {
    std::string folder = (stdfs::temp_directory_path() / "tessaron-desktop-XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    root = folder;
    stdfs::create_directories(root / "Resources/Views");
    stdfs::copy_file(stdfs::path(TESSARON_SOURCE_DIR) / "Resources/bridge.js",
                     root / "Resources/bridge.js");
    std::ofstream(root / "Resources/Views/Bench.htm")
        << "<!DOCTYPE html><html><head><script src=\"../bridge.js\"></script></head>"
           "<body></body></html>";
    stdfs::current_path(root);

    std::vector<base_calls::ColumnValues> columns;
    for (int c = 0; c < kColumns; ++c) {
      std::vector<double> values(kRows);
      for (LONG r = 0; r < kRows; ++r) values[r] = std::sin(r * 0.001 * (c + 1)) * 100.0;
      columns.push_back({{"C" + std::to_string(c), "m"}, values, ""});
    }
    objects->objects["Table"] = base_calls::TableFromColumns(columns);
    // The peer's texts: each column as the bridge writes it, and all of them in one list.
    for (int c = 0; c < kColumns; ++c) {
      std::string json = "{\"$array\":[";
      for (LONG r = 0; r < kRows; ++r) {
        if (r) json += ',';
        char buf[32];
        json.append(buf, std::to_chars(buf, buf + sizeof buf, columns[c].values[r]).ptr);
      }
      json += "],\"$valid\":[";
      for (LONG r = 0; r < kRows; ++r) json += r ? ",true" : "true";
      column_json.push_back(json + "]}");
      table_json += (c ? "," : "[") + column_json.back();
    }
    table_json += "]";

    auto flow = CreateComObject<IFlowData>(tessaronlib::kClsidFlowData);
    flow->put_GeometryType(0);
    for (LONG i = 0; i < 1000; ++i) {
      flow->InsertPoint(i);
      flow->PutPoint(i, "", i * 0.05, 10.0 - 10.0 * std::sqrt(std::sin(3.14159265 * i / 999.0)));
    }
    auto chart = CreateComObject<ICrossSectionWindow>(tessaronlib::kClsidCrossSectionWindow);
    chart->put_FlowData(flow.get());
    objects->objects["Chart"] = chart;

    ui::gtk::DesktopOptions options;
    options.arrays = {base_calls::NewArrayObject, base_calls::ArrayContents};
    toolkit = ui::gtk::MakeDesktop(std::move(options));
    ui::Install(toolkit.get());
    frame = toolkit->windows().CreateWindow(
        {ui::WindowKind::kFrame, ui::WindowHandle::kNone, "Bench", {0, 0, 800, 600}, true},
        nullptr);
    host = toolkit->windows().CreateWindow(
        {ui::WindowKind::kChild, frame, "", {0, 0, 800, 600}, true}, nullptr);
    toolkit->pages().ShowPage(
        host, ui::FileUrlFromPath((root / "Resources/Views/Bench.htm").string()), objects);
    page = toolkit->PageOf(host);
    // The peer's plain handler on the same web view, answering the table's text.
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(page->view());
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "plain",
                                                                           nullptr);
    g_signal_connect(content, "script-message-with-reply-received::plain",
                     G_CALLBACK(&Desktop::OnPlainMessage), this);
    ui::gtk::WaitUntilLoaded(*page);
  }
  static gboolean OnPlainMessage(WebKitUserContentManager*, JSCValue* message,
                                 WebKitScriptMessageReply* reply, gpointer self) {
    // "table" answers the whole table, a column's number that column.
    const Desktop& d = *static_cast<Desktop*>(self);
    char* asked = jsc_value_to_string(message);
    const std::string which = asked ? asked : "";
    g_free(asked);
    const int column = which.size() == 1 ? which[0] - '0' : -1;
    const std::string& json =
        column >= 0 && column < kColumns ? d.column_json[column] : d.table_json;
    JSCValue* text = jsc_value_new_string(jsc_value_get_context(message), json.c_str());
    webkit_script_message_reply_return_value(reply, text);
    g_object_unref(text);
    return TRUE;
  }
  ~Desktop() {
    ui::Install(nullptr);
    toolkit.reset();
    stdfs::current_path(stdfs::temp_directory_path());
    stdfs::remove_all(root);
  }

  stdfs::path root;
  std::shared_ptr<Named> objects = std::make_shared<Named>();
  std::unique_ptr<ui::gtk::Desktop> toolkit;
  ui::WindowHandle frame = ui::WindowHandle::kNone, host = ui::WindowHandle::kNone;
  WebPage* page = nullptr;
  std::string table_json;
  std::vector<std::string> column_json;
};

Desktop& TheDesktop() {
  static Desktop* desktop = new Desktop;
  return *desktop;
}

void BM_PageReadsTableColumns(benchmark::State& state) {
  Desktop& d = TheDesktop();
  const std::string script = R"(
    const table = Tessaron.object('Table');
    const count = await table.get('ColumnCount');
    const columns = await Promise.all(Array.from({length: count}, (_, i) => table.call('Item', i)));
    const arrays = await Promise.all(columns.map((column) => column.call('GetValues', '')));
    let cells = 0;
    for (const values of arrays) cells += values.$array.length;
    return cells;)";
  for (auto _ : state) {
    const std::string cells = ui::gtk::RunPageScript(*d.page, script, 60000);
    if (cells != std::to_string(kRows * kColumns)) state.SkipWithError(cells.c_str());
  }
  state.counters["cells"] = kRows * kColumns;
}
BENCHMARK(BM_PageReadsTableColumns)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainPageParsesTableJson(benchmark::State& state) {
  Desktop& d = TheDesktop();
  const std::string script = R"(
    const text = await window.webkit.messageHandlers.plain.postMessage('table');
    const columns = JSON.parse(text);
    let cells = 0;
    for (const values of columns) cells += values.$array.length;
    return cells;)";
  for (auto _ : state) {
    const std::string cells = ui::gtk::RunPageScript(*d.page, script, 60000);
    if (cells != std::to_string(kRows * kColumns)) state.SkipWithError(cells.c_str());
  }
  state.counters["cells"] = kRows * kColumns;
}
BENCHMARK(BM_PlainPageParsesTableJson)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same page asking the plain handler for the six columns one by one, as the bridge's
// page gets them: six replies of one column's JSON text.
void BM_PlainPageParsesColumnJson(benchmark::State& state) {
  Desktop& d = TheDesktop();
  const std::string script = R"(
    let cells = 0;
    for (let i = 0; i < 6; ++i) {
      const text = await window.webkit.messageHandlers.plain.postMessage(String(i));
      cells += JSON.parse(text).$array.length;
    }
    return cells;)";
  for (auto _ : state) {
    const std::string cells = ui::gtk::RunPageScript(*d.page, script, 60000);
    if (cells != std::to_string(kRows * kColumns)) state.SkipWithError(cells.c_str());
  }
  state.counters["cells"] = kRows * kColumns;
}
BENCHMARK(BM_PlainPageParsesColumnJson)->Unit(benchmark::kMillisecond)->UseRealTime();

// One round trip of the bridge: a get of a number.
void BM_PageRoundTrip(benchmark::State& state) {
  Desktop& d = TheDesktop();
  const std::string script = "return await Tessaron.object('Table').get('ColumnCount');";
  for (auto _ : state) {
    const std::string count = ui::gtk::RunPageScript(*d.page, script, 60000);
    if (count != std::to_string(kColumns)) state.SkipWithError(count.c_str());
  }
}
BENCHMARK(BM_PageRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void ChartPng(benchmark::State& state, bool redraw) {
  Desktop& d = TheDesktop();
  auto chart = QueryAs<ICrossSectionWindow>(d.objects->Find("Chart").get());
  const int handle = d.page->bridge().HandleFor(chart.get());
  std::string png, error;
  for (auto _ : state) {
    if (redraw) chart->Redraw();
    if (!d.page->bridge().ChartPng(handle, 800, 600, &png, &error)) {
      state.SkipWithError(error.c_str());
    }
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
void BM_ChartPngRedrawn(benchmark::State& state) { ChartPng(state, true); }
void BM_ChartPngClean(benchmark::State& state) { ChartPng(state, false); }
BENCHMARK(BM_ChartPngRedrawn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChartPngClean)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  CoInitialize();
  std::vector<ClassEntry> classes = base::BaseClasses();
  const auto more = tessaronlib::TessaronLibClasses();
  classes.insert(classes.end(), more.begin(), more.end());
  RegisterClassObjects(classes);
  if (!ui::gtk::OpenDisplay()) {
    std::printf("desktop_bench: no display; run it under scripts/xvfb-test\n");
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
