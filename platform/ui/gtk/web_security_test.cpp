// What a page may load: files of the Resources folder and the program's scheme only. An
// image of a sibling folder, a file URL fetched, an image of a local listener (which sees no
// connection) and a navigation away are all refused, as are new windows.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "testing/test_env.h"
#include "ui/resource_url.h"
#include "ui_gtk_testing/desktop_test_util.h"
#include "web_page.h"

namespace ui::gtk::testing {
namespace {

// A TCP listener on the loopback interface that counts the connections made to it.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd_, 8);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { ::close(fd_); }
  int port() const { return port_; }
  int Connections() {
    int n = 0;
    for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0; ++n) ::close(c);
    return n;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

using WebSecurityTest = DesktopTest;

TEST_F(WebSecurityTest, APageLoadsOnlyFromResourcesAndTheScheme) {
  Listener listener;
  const std::string outside = testenv::WorkDir() + "/Outside/";
  WriteWorkFile("Outside/data.txt", "outside");
  WriteWorkFile("Outside/Page.htm", "<p>outside</p>");
  // A picture inside Resources and the same one beside it: only the first may show.
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='5' height='4'><rect width='5' "
      "height='4'/></svg>";
  WriteWorkFile("Resources/Views/inside.svg", svg);
  WriteWorkFile("Outside/outside.svg", svg);
  WriteWorkFile("Resources/Views/Page.htm", PageWithBridge("<p>page</p>"));
  const WindowHandle host = ShowPage("Views/Page.htm", nullptr);
  WebPage* page = toolkit().PageOf(host);
  const std::string page_url = page->url();

  const std::string load_image =
      "const load = (url) => new Promise((ok) => { const img = new Image();"
      "img.onload = () => ok(img.naturalWidth); img.onerror = () => ok('refused'); img.src = url; "
      "});";
  EXPECT_EQ(Run(host, load_image +
                          "return [await load('inside.svg'), await "
                          "load('../../Outside/outside.svg'), await load('" +
                          FileUrlFromPath(outside + "outside.svg") +
                          "'), await load('http://127.0.0.1:" + std::to_string(listener.port()) +
                          "/x.png')]"),
            R"([5,"refused","refused","refused"])");
  EXPECT_EQ(Run(host, "try { const r = await fetch('" + FileUrlFromPath(outside + "data.txt") +
                          "'); return await r.text(); } catch (e) { return 'refused'; }"),
            R"("refused")");
  EXPECT_EQ(listener.Connections(), 0);

  // Navigations away and new windows: the page stays where it is.
  Run(host, "location.href = '" + FileUrlFromPath(outside + "Page.htm") + "'; return 0");
  Run(host, "window.open('" + page_url + "'); return 0");
  Run(host,
      "location.href = 'http://127.0.0.1:" + std::to_string(listener.port()) + "/'; return 0");
  // A navigation that is let through ends in a load; the one that follows shows none was.
  Run(host, "location.href = '" + page_url + "?again'; return 0");
  ASSERT_TRUE(WaitUntil([&] { return page->loads_finished() == 2; }, "the page's second load"));
  EXPECT_EQ(Run(host, "return location.search"), R"("?again")");
  EXPECT_EQ(listener.Connections(), 0);
}

}  // namespace
}  // namespace ui::gtk::testing
