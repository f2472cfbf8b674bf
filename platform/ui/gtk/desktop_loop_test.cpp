// Nested loops: an HTML dialog ends with its page's answer or with its close; a close request
// on the frame while a dialog, box, form or pumping loop runs waits until that loop has
// returned; a web process that ends unexpectedly shows its page again once, then our error
// page.
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/test_env.h"
#include "ui/resource_url.h"
#include "ui_gtk_testing/desktop_test_util.h"
#include "web_page.h"

namespace ui::gtk::testing {
namespace {

namespace stdfs = std::filesystem;

class CloseCounter final : public WindowListener {
 public:
  void OnCloseRequest(WindowHandle) override { ++closes; }
  int closes = 0;
};

// The first shown GTK dialog of the process; null when none shows.
GtkDialog* ShownDialog() {
  GtkDialog* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
      found = GTK_DIALOG(w->data);
    }
  }
  g_list_free(windows);
  return found;
}

class DesktopLoopTest : public DesktopTest {
 protected:
  std::string DialogUrl(const std::string& name, const std::string& script) {
    WriteWorkFile("Resources/Dialogs/" + name, PageWithBridge("<script>" + script + "</script>"));
    return FileUrlFromPath(
        *ResolveResourceUrl(FileUrlFromPath(testenv::WorkDir() + "/Resources/Dialogs/" + name)));
  }
};

TEST_F(DesktopLoopTest, AnHtmlDialogAnswersWhatItsPageAnsweredOrFalseWhenClosed) {
  const struct {
    const char* script;
    bool close;
    bool accepted;
  } cases[] = {
      {"Tessaron.answer(true);", false, true},
      {"Tessaron.answer(-1);", false, true},
      {"Tessaron.answer(false);", false, false},
      {"", true, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string url = DialogUrl("Ask" + std::to_string(n++) + ".htm", c.script);
    if (c.close) {
      toolkit().loop().Post([this] {
        // Once the page is shown, the user closes the dialog.
        EXPECT_TRUE(WaitUntil(
            [this] {
              WebPage* page = toolkit().PageOf(toolkit().RunningDialog());
              return page && page->loads_finished() > 0;
            },
            "the dialog's page to load"));
        toolkit().UserClose(toolkit().RunningDialog());
      });
    }
    EXPECT_EQ(toolkit().pages().RunHtmlDialog(WindowHandle::kNone, "Ask", url, nullptr),
              c.accepted);
    EXPECT_EQ(toolkit().RunningDialog(), WindowHandle::kNone);
  }
}

TEST_F(DesktopLoopTest, AFrameCloseDuringANestedLoopWaitsUntilItReturns) {
  CloseCounter counter;
  Desktop& t = toolkit();
  const WindowHandle frame_window = t.windows().CreateWindow(
      {WindowKind::kFrame, WindowHandle::kNone, "Frame", {0, 0, 400, 300}, true}, &counter);
  const std::string url = DialogUrl("Wait.htm", "");
  const struct {
    const char* loop;
    std::function<void()> run;    // runs the nested loop
    std::function<void()> leave;  // ends it, from inside
  } cases[] = {
      {"html dialog", [&] { t.pages().RunHtmlDialog(frame_window, "Wait", url, nullptr); },
       [&] { t.UserClose(t.RunningDialog()); }},
      {"message box",
       [&] {
         t.dialogs().ShowMessageBox(
             {frame_window, "Sure?", "Box", MessageButtons::kYesNo, MessageIcon::kNone});
       },
       [] { gtk_dialog_response(ShownDialog(), GTK_RESPONSE_NO); }},
      {"form",
       [&] {
         t.dialogs().RunForm({frame_window, "Form", {{"A", "1", "m"}}});
       },
       [] { gtk_dialog_response(ShownDialog(), GTK_RESPONSE_CANCEL); }},
      {"pumping", [&] { t.loop().ProcessPending(); }, [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loop);
    counter.closes = 0;
    int during = -1;
    t.loop().Post([&] {
      EXPECT_GT(t.nesting(), 0);
      t.UserClose(frame_window);
      during = counter.closes;
      c.leave();
    });
    c.run();
    EXPECT_EQ(during, 0);
    EXPECT_EQ(counter.closes, 0);
    EXPECT_TRUE(WaitUntil([&] { return counter.closes == 1; }, "the held close request"));
  }
  // Outside any nested loop the request is heard at once.
  t.UserClose(frame_window);
  EXPECT_EQ(counter.closes, 2);
  t.windows().DestroyWindow(frame_window);
}

// A web process started for this process, with its age in seconds.
struct WebProcess {
  pid_t pid = 0;
  double age = 0;
};

// The fields of /proc/<pid>/stat after the command's name, from the state on.
std::vector<std::string> StatFields(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  std::vector<std::string> fields;
  if (close == std::string::npos) return fields;
  std::istringstream rest(line.substr(close + 2));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

std::vector<WebProcess> WebProcesses() {
  std::vector<WebProcess> found;
  double uptime = 0;
  std::ifstream("/proc/uptime") >> uptime;
  for (const auto& entry : stdfs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    std::getline(comm, command);
    if (command.rfind("WebKitWebProces", 0) != 0) continue;
    const pid_t web = std::stoi(name);
    // Ours when our process is among its ancestors (fields: state, parent, ..., start time).
    for (pid_t pid = web; pid > 1;) {
      const auto fields = StatFields(pid);
      if (fields.size() < 20) break;
      const pid_t parent = std::stoi(fields[1]);
      if (parent == ::getpid()) {
        const double started = std::stod(StatFields(web).at(19)) / ::sysconf(_SC_CLK_TCK);
        found.push_back({web, uptime - started});
        break;
      }
      pid = parent;
    }
  }
  return found;
}

TEST_F(DesktopLoopTest, AnEndedWebProcessShowsThePageAgainOnceThenTheErrorPage) {
  WriteWorkFile("Resources/Views/Page.htm", PageWithBridge("<title>shown</title><p>page</p>"));
  const WindowHandle host = ShowPage("Views/Page.htm", nullptr);
  WebPage* page = toolkit().PageOf(host);
  // Killed once they are all past their start: killing a web process while it starts up
  // ends the program, as a crash of the launcher would.
  const auto kill_web_process = [&] {
    ASSERT_TRUE(WaitUntil(
        [] {
          const auto all = WebProcesses();
          return !all.empty() && std::all_of(all.begin(), all.end(),
                                             [](const WebProcess& p) { return p.age > 0.5; });
        },
        "web processes past their start"));
    for (const WebProcess& p : WebProcesses()) ::kill(p.pid, SIGKILL);
  };
  kill_web_process();
  ASSERT_TRUE(WaitUntil([&] { return page->crashes() == 1 && page->loads_finished() == 2; },
                        "the page shown again after its web process ended"));
  EXPECT_EQ(Run(host, "return document.title"), R"("shown")");
  EXPECT_FALSE(page->showing_error_page());

  kill_web_process();
  ASSERT_TRUE(WaitUntil([&] { return page->crashes() == 2 && page->loads_finished() == 3; },
                        "the error page after the second end"));
  EXPECT_TRUE(page->showing_error_page());
  EXPECT_NE(Run(host, "return document.body.innerText").find("stopped unexpectedly"),
            std::string::npos);
}

}  // namespace
}  // namespace ui::gtk::testing
