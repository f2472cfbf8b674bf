// Window sizes on the desktop: a page fills a top-level window from its first show, even at
// the size the window was made with, and follows a window the user resizes, an HTML dialog's
// as well.
#include <gtk/gtk.h>

#include <string>

#include "testing/deadline.h"
#include "testing/test_env.h"
#include "ui/resource_url.h"
#include "ui_gtk_testing/desktop_test_util.h"
#include "web_page.h"

namespace ui::gtk::testing {
namespace {

// Keeps its page host the size of its window's client area, as the program's HTML windows do.
class Filling final : public WindowListener {
 public:
  explicit Filling(Desktop& t) : t_(t) {}
  void OnSized(WindowHandle w, Size client) override {
    if (w == window) t_.windows().Move(host, {0, 0, client.width, client.height});
  }
  WindowHandle window = WindowHandle::kNone;
  WindowHandle host = WindowHandle::kNone;

 private:
  Desktop& t_;
};

bool Allocated(WebPage* page, int width, int height) {
  return page && gtk_widget_get_allocated_width(page->widget()) == width &&
         gtk_widget_get_allocated_height(page->widget()) == height;
}

class DesktopWindowsTest : public DesktopTest {
 protected:
  std::string Url(const std::string& relative) {
    WriteWorkFile("Resources/" + relative, PageWithBridge("<p>page</p>"));
    return FileUrlFromPath(
        *ResolveResourceUrl(FileUrlFromPath(testenv::WorkDir() + "/Resources/" + relative)));
  }
  static constexpr char kSize[] = "return [innerWidth, innerHeight]";

  // Waits until the page's script sees the size `expected`: the web process learns of its
  // view's new allocation after the program does.
  template <typename Page>
  ::testing::AssertionResult Sees(Page&& page, const std::string& expected) {
    std::string seen;
    if (WaitUntil([&] { return (seen = Run(page, kSize)) == expected; }, "the page's size")) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the page saw " << seen << ", not " << expected;
  }
};

TEST_F(DesktopWindowsTest, APageFillsItsWindowFromTheFirstShowAndFollowsItsSize) {
  Desktop& t = toolkit();
  Filling filling(t);
  filling.window = t.windows().CreateWindow(
      {WindowKind::kTopLevel, WindowHandle::kNone, "Filled", {0, 0, 500, 700}, false}, &filling);
  filling.host = t.windows().CreateWindow(
      {WindowKind::kChild, filling.window, "", {0, 0, 10, 25}, true}, nullptr);
  t.pages().ShowPage(filling.host, Url("Help/Filled.htm"), nullptr);
  WebPage* page = t.PageOf(filling.host);
  ASSERT_TRUE(page && WaitUntilLoaded(*page, static_cast<int>(testenv::Deadline().count())));

  t.windows().Show(filling.window, ShowState::kNormal);
  EXPECT_TRUE(WaitUntil([&] { return Allocated(page, 500, 700); }, "the page at 500 x 700"));
  EXPECT_TRUE(Sees(filling.host, "[500,700]"));
  // The user makes the window smaller.
  auto* top = GTK_WINDOW(gtk_widget_get_toplevel(page->widget()));
  gtk_window_resize(top, 400, 300);
  EXPECT_TRUE(WaitUntil([&] { return Allocated(page, 400, 300); }, "the page at 400 x 300"));
  EXPECT_TRUE(Sees(filling.host, "[400,300]"));
  t.windows().DestroyWindow(filling.window);
}

TEST_F(DesktopWindowsTest, AnHtmlDialogsPageFollowsItsWindowsSize) {
  Desktop& t = toolkit();
  std::string first;
  t.loop().Post([&] {
    WebPage* page = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] { return (page = t.PageOf(t.RunningDialog())) && page->loads_finished() > 0; },
        "the dialog's page to load"));
    first = Run(*page, kSize);
    gtk_window_resize(GTK_WINDOW(gtk_widget_get_toplevel(page->widget())), 800, 560);
    EXPECT_TRUE(WaitUntil([&] { return Allocated(page, 800, 560); }, "the page at 800 x 560"));
    EXPECT_TRUE(Sees(*page, "[800,560]"));
    t.UserClose(t.RunningDialog());
  });
  t.pages().RunHtmlDialog(WindowHandle::kNone, "Sized", Url("Dialogs/Sized.htm"), nullptr);
  EXPECT_EQ(first, "[640,480]");
}

}  // namespace
}  // namespace ui::gtk::testing
