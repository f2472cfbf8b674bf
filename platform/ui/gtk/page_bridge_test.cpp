// The bridge on the program's web view: every kind of value both ways, every rejection of a
// bad request (nothing changed, no promise left pending), calls that show the page again or
// close its window, charts and site images served by the scheme, and chart events.
#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "com/error_info.h"
#include "com/object.h"
#include "tessaronlib/cross_section_window.h"
#include "tessaronlib/type_library.h"
#include "testing/base_objects.h"
#include "testing/test_env.h"
#include "ui_gtk_testing/desktop_test_util.h"
#include "web_page.h"

namespace ui::gtk::testing {
namespace {

// A script object of a page: Echo(v) answers v, Value is a property, Self answers the object,
// Fail fails, Close destroys the window showing the page and Reshow shows the page again.
class Echo final : public ComObject<Echo, IDispatch> {
 public:
  // Maps each member name to the DISPID that Invoke switches on. An unknown name gives
  // DISP_E_UNKNOWNNAME, which the rejection test sees as "has no member".
  HRESULT GetIDsOfNames(std::string_view name, DISPID* id) override {
    static const std::map<std::string_view, DISPID> ids{{"Echo", 1}, {"Value", 2}, {"Self", 3},
                                                        {"Fail", 4}, {"Close", 5}, {"Reshow", 6}};
    const auto it = ids.find(name);
    if (it == ids.end()) return DISP_E_UNKNOWNNAME;
    *id = it->second;
    return S_OK;
  }
  HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args,
                 Variant* result) override {
    switch (id) {
      case 1:
        // Echo needs exactly one argument. Sending two gives DISP_E_BADPARAMCOUNT, which the
        // rejection test expects as "parameters".
        if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
        *result = args[0];
        return S_OK;
      case 2:
        if (flags & DISPATCH_PROPERTYPUT) {
          // For put('Value', 2, 'indexed') the arguments are [2, 'indexed'], so 'indexed' is
          // stored.
          value = args.back();  // after its indexes, if any
        } else {
          *result = value;
        }
        return S_OK;
      case 3:
        *result = Variant(static_cast<IDispatch*>(this));
        return S_OK;
      case 4:
        // Sets error info, so the bridge's error text is this description rather than a hex code.
        return ReportError(IDispatch::kIid, "Echo failed on purpose");
      case 5:
        // Destroys the window while its page's call is still running.
        Windows().DestroyWindow(host);
        return S_OK;
      case 6:
        // A weak pointer is used because named->objects already holds this object, and a strong
        // one back would form a cycle.
        Pages().ShowPage(host, url, objects.lock());
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }
  // Starts at 7, and the rejection and reshow tests check that it is still 7.
  Variant value = Variant(LONG{7});
  // Set by Show, so that Close and Reshow act on the window and page this test shows.
  WindowHandle host = WindowHandle::kNone;
  std::string url;
  std::weak_ptr<ScriptObjects> objects;
};

// A missing name answers nullptr, which the bridge reports as "no script object".
class Named final : public ScriptObjects {
 public:
  ComPtr<IDispatch> Find(std::string_view name) override {
    const auto it = objects.find(std::string(name));
    return it == objects.end() ? nullptr : it->second;
  }
  std::map<std::string, ComPtr<IDispatch>> objects;
};

class PageBridgeTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    // Only these two class names are offered; the rejection test expects every other name to fail
    // with "cannot create".
    options.creatable = {{"TessaronApp.CrossSectionWindow", tessaronlib::kClsidCrossSectionWindow},
                         {"Base.StringStorage", tessaronlib::kClsidStringStorage}};
    // Names DISPID 1 of the chart's event interface "OnMClick", the event the chart test listens
    // for.
    options.events = {{ICrossSectionWindowEvents::kIid, {{1, "OnMClick"}}}};
    options.arrays = {base_calls::NewArrayObject, base_calls::ArrayContents};
    WriteWorkFile("Resources/Views/Page.htm", PageWithBridge("<p>page</p>"));
    echo = Echo::Create<IDispatch>();
    named->objects["Echo"] = echo;
  }
  // The cast is sound because SetUp always creates echo as an Echo.
  Echo& echo_object() { return *static_cast<Echo*>(echo.get()); }
  // Shows the page with the named objects, then tells Echo the window, URL and objects, so its
  // Close and Reshow members can act.
  WindowHandle Show() {
    const WindowHandle host = ShowPage("Views/Page.htm", named);
    echo_object().host = host;
    echo_object().url = toolkit().PageOf(host)->url();
    echo_object().objects = named;
    return host;
  }

  ComPtr<IDispatch> echo;
  std::shared_ptr<Named> named = std::make_shared<Named>();
};

// Each script's result comes back as JSON text, so values of every kind are compared as strings.
TEST_F(PageBridgeTest, EveryKindOfValueCrossesBothWays) {
  const WindowHandle host = Show();
  const struct {
    const char* script;
    const char* json;
  } cases[] = {
      {"return echo.call('Echo', 42)", "42"},
      {"return echo.call('Echo', -1.25)", "-1.25"},
      {"return echo.call('Echo', 'a\"\\u00e9\\n')", R"("a\"é\n")"},
      {"return echo.call('Echo', true)", "true"},
      {"return echo.call('Echo', null)", "null"},
      {"return echo.call('Echo', {$date: 45292.5})", R"({"$date":45292.5})"},
      {"return echo.call('Echo', new Date(Date.UTC(2024, 0, 1, 12)))", R"({"$date":45292.5})"},
      {"return echo.call('Echo', {$array: [1, 2.5, -3], $valid: [true, false, true]})",
       R"({"$array":[1,2.5,-3],"$valid":[true,false,true]})"},
      {"return echo.call('Echo', {$array: []})", R"({"$array":[],"$valid":[]})"},
      // Numbers JSON cannot write cross both ways as numbers; a text that reads like their
      // form stays a text.
      {"const v = await echo.call('Echo', {$array: [NaN, -Infinity, Infinity, 1], "
       "$valid: [1, 0, 1, 1]}); return [v.$array.map(String), v.$valid]",
       R"([["NaN","-Infinity","Infinity","1"],[true,false,true,true]])"},
      {"return [String(await echo.call('Echo', NaN)), String(await echo.call('Echo', -Infinity))]",
       R"(["NaN","-Infinity"])"},
      {"return echo.call('Echo', '{\"$number\":\"NaN\"}')", R"("{\"$number\":\"NaN\"}")"},
      {"await echo.put('Value', 2, 'indexed'); return echo.get('Value')", R"("indexed")"},
      {"await echo.put('Value', 'put'); return echo.get('Value')", R"("put")"},
      // An object crosses as a proxy of one handle, whichever way it came.
      {"const s = await echo.get('Self'); const t = await s.call('Echo', s);"
       "return [typeof s.handle, s.handle === t.handle, await t.get('Value')]",
       R"(["number",true,"put"])"},
      // A named object goes as itself and comes back by handle.
      {"const s = await echo.call('Echo', echo); return [typeof s.handle, await s.get('Value')]",
       R"(["number","put"])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The prefix binds `echo` to the proxy of the named object "Echo" before each case runs.
    EXPECT_EQ(Run(host, std::string("const echo = Tessaron.object('Echo'); ") + c.script), c.json);
  }
}

TEST_F(PageBridgeTest, BadRequestsAreRejectedWithTheirReasonAndChangeNothing) {
  const WindowHandle host = Show();
  // Posts raw text to the message handler directly, bypassing bridge.js, so requests that its
  // helpers would never build reach the program.
  const std::string raw = "window.webkit.messageHandlers.tessaron.postMessage";
  const struct {
    std::string script;
    const char* reason;
  } cases[] = {
      {"Tessaron.object('Nope').get('Value')", "no script object"},
      {"Tessaron.object('Echo').call('Nope')", "has no member"},
      {"Tessaron.object('Echo').call('Echo', 1, 2)", "parameters"},
      {"Tessaron.object('Echo').call('Fail')", "Echo failed on purpose"},
      {"Tessaron.object('Echo').put('Value', [1, 2])", "cannot go to the program"},
      {raw + "(JSON.stringify({op: 'put', object: 'Echo', member: 'Value', args: [[1, 2]]}))",
       "cannot go to the program"},
      {raw + "(JSON.stringify({op: 'put', object: 'Echo', member: 'Value', args: [{$date: 'x'}]}))",
       "number of days"},
      {raw + "(JSON.stringify({op: 'put', object: 'Echo', member: 'Value', args: [{$array: [1, "
             "'x']}]}))",
       "numbers only"},
      {raw + "(JSON.stringify({op: 'put', object: 'Echo', member: 'Value', args: []}))",
       "takes a value"},
      {raw + "(JSON.stringify({op: 'get', handle: 987654, member: 'Value'}))", "gone or never was"},
      {raw + "(JSON.stringify({op: 'put', object: 'Echo', member: 'Value', args: [{$object: "
             "987654}]}))",
       "gone or never was"},
      {"Tessaron.object('Echo').put('Value', Tessaron.object('Nope'))", "no script object"},
      {raw + "(JSON.stringify({op: 'exec', object: 'Echo', member: 'Value'}))", "knows no request"},
      {raw + "(JSON.stringify({op: 'get', object: 'Echo'}))", "names no member"},
      {raw + "('42')", "knows no request"},
      {raw + "('{')", "no JSON text"},
      {raw + "({op: 'get', object: 'Echo', member: 'Value'})", "JSON text"},
      {"Tessaron.create('{CC88EAEB-B418-484B-BAE6-10C3F32672D3}')", "cannot create"},
      {"Tessaron.create('TessaronLib.FlowData')", "cannot create"},
      {"Tessaron.answer(true)", "only a dialog"},
      {"Tessaron.chartClick(Tessaron.object('Echo'), 1, 1)", "not an object the program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // Catches the rejection and returns its message as text, marked by whether an Error was
    // thrown, so that both the kind and the reason can be checked.
    const std::string outcome =
        Run(host, "try { await " + c.script +
                      "; return 'resolved'; } catch (e) {"
                      " return (e instanceof Error ? 'Error: ' : 'not an Error: ') + e.message; }");
    EXPECT_NE(outcome.find("Error: "), std::string::npos) << outcome;
    EXPECT_NE(outcome.find(c.reason), std::string::npos) << outcome;
  }
  // Every bad put was refused before reaching Echo, so Value still holds its initial 7.
  EXPECT_EQ(Run(host, "return Tessaron.object('Echo').get('Value')"), "7");
}

// A request larger or deeper than its bounds is refused at once with the bound it passed,
// whether bridge.js or the program finds it, and the page's other calls are answered.
TEST_F(PageBridgeTest, RequestsBeyondTheirBoundsAreRefusedAtOnceAndTheOthersAnswered) {
  // Five requests each pass a bound and one ordinary call follows.
  const WindowHandle host = Show();
  const std::string outcome = Run(host, R"(
    const echo = Tessaron.object('Echo');
    const raw = (text) => window.webkit.messageHandlers.tessaron.postMessage(text);
    let deep = [];
    for (let i = 0; i < 100000; ++i) deep = [deep];
    const calls = [
      // A million arguments (a spread that long overflows the page's own stack).
      raw(JSON.stringify({op: 'call', object: 'Echo', member: 'Echo',
                          args: new Array(1000000).fill(0)})),
      echo.call('Echo', 'x'.repeat(2000000)),
      echo.call('Echo', {$array: deep}),
      raw('{"op":"call","object":"Echo","member":"Echo","args":' + '['.repeat(100000)),
      raw('{"op":"get","object":"Echo","member":"Value","pad":"' + 'x'.repeat(2000000) + '"}'),
      echo.call('Echo', 'answered'),
    ];
    const settled = await Promise.allSettled(calls);
    return settled.map((s) => s.status === 'fulfilled' ? s.value : String(s.reason.message || s.reason));
  )");
  // The expected texts come from kMaxRequestBytes and kMaxRequestDepth. The 100000 '[' characters
  // (about 100 KB) stay under the size bound, so that unclosed text fails on depth, not syntax.
  // The text padded with two million characters fails on size.
  const std::string size = "the request is larger than 1048576 bytes";
  const std::string depth = "the request is nested deeper than 32 levels";
  EXPECT_EQ(outcome, "[\"" + size + "\",\"" + size + "\",\"" + depth + "\",\"" + depth + "\",\"" +
                         size + "\",\"answered\"]");
}

// The calls a page issues in one turn go as one message within the size bound (several when
// they do not fit, a call that fills one alone), carried out and answered in order, each with
// its own failure.
TEST_F(PageBridgeTest, CallsOfOneTurnGoTogetherAndAreAnsweredInOrder) {
  // Wraps postMessage to record, for each message sent, its number of calls or "one".
  const WindowHandle host = Show();
  const std::string outcome = Run(host, R"(
    const echo = Tessaron.object('Echo');
    const handler = window.webkit.messageHandlers.tessaron;
    const post = handler.postMessage;
    const sent = [];  // each message: the number of its calls, or "one"
    handler.postMessage = function (text) {
      sent.push(text[0] === '[' ? JSON.parse(text).length : 'one');
      return post.call(this, text);
    };
    const answers = (calls) => Promise.allSettled(calls).then((settled) => settled.map(
        (s) => s.status === 'fulfilled' ? s.value : 'Error: ' + s.reason.message));
    try {
      const together = await answers([
        echo.put('Value', 'first'), echo.get('Value'), echo.call('Fail'),
        echo.call('Echo', NaN).then(String), echo.get('Self').then((s) => s.get('Value')),
      ]);
      const alone = await echo.get('Value');
      // Three calls of 600,000 bytes (200,000 characters): no two fit in one message.
      const wide = '€'.repeat(200000);
      const split = (await answers([echo.call('Echo', wide), echo.call('Echo', wide),
                                    echo.call('Echo', wide), echo.call('Echo', 'last')]))
          .map((v) => v === wide ? 'wide' : v);
      return [together, alone, split, sent];
    } finally {
      handler.postMessage = post;
    }
  )");
  // The first message carries 5 calls. The Self proxy's get('Value') starts later, so it goes
  // alone ("one"), and so does `alone`. Each wide call is 600,000 bytes, and two would exceed
  // 1,048,576, so the first two go alone. The third shares a message with 'last', giving 2.
  EXPECT_EQ(outcome, R"([[null,"first","Error: Echo failed on purpose","NaN","first"],"first",)"
                     R"(["wide","wide","wide","last"],[5,"one","one","one","one",2]])");
}

TEST_F(PageBridgeTest, AHandleOfTheLastPageIsStaleInTheNext) {
  const WindowHandle host = Show();
  // Keeps a handle that the next load of the page must no longer honour.
  const std::string handle = Run(host, "return (await Tessaron.object('Echo').get('Self')).handle");
  ASSERT_NE(handle.find_first_of("0123456789"), std::string::npos) << handle;
  WebPage* page = toolkit().PageOf(host);
  page->Load(page->url(), named);
  // Two loads in all: the first show and this reload.
  ASSERT_TRUE(WaitUntil([&] { return page->loads_finished() == 2; }, "the page's next load"));
  // The reload dropped every handle the bridge held.
  EXPECT_EQ(page->bridge().handle_count(), 0u);
  EXPECT_NE(Run(host,
                "try { await window.webkit.messageHandlers.tessaron.postMessage("
                "JSON.stringify({op: 'get', handle: " +
                    handle +
                    ", member: 'Value'})); return 'resolved'; } "
                    "catch (e) { return String(e.message || e); }")
                .find("gone or never was"),
            std::string::npos);
}

TEST_F(PageBridgeTest, ACallMayShowItsPageAgainOrCloseItsWindow) {
  const WindowHandle host = Show();
  WebPage* page = toolkit().PageOf(host);
  // Not awaited: the page that made the call is gone when it returns.
  Run(host, "Tessaron.object('Echo').call('Reshow'); return 0");
  // Two loads in all: the first show and the show by Reshow.
  ASSERT_TRUE(WaitUntil([&] { return page->loads_finished() == 2; }, "the page shown again"));
  // The same Echo survives the reload, and nothing in this test puts a value, so Value is still 7.
  EXPECT_EQ(Run(host, "return Tessaron.object('Echo').get('Value')"), "7");

  Run(host, "Tessaron.object('Echo').call('Close'); return 0");
  ASSERT_TRUE(
      WaitUntil([&] { return !toolkit().windows().IsWindow(host); }, "the window to close"));
  // Show tells Echo the new window, since the old host no longer exists.
  const WindowHandle again = Show();
  EXPECT_EQ(Run(again, "return Tessaron.object('Echo').call('Echo', 'still here')"),
            R"("still here")");
}

// A created chart is loaded as an image of the asked size. Redraw changes its URL, and a click
// reaches the listener as [button, x, y]. An unknown handle or a zero width is refused.
TEST_F(PageBridgeTest, AChartIsAPictureOfTheAskedSizeWhoseClicksReachThePage) {
  const WindowHandle host = Show();
  const std::string outcome = Run(host, R"(
    const chart = await Tessaron.create('TessaronApp.CrossSectionWindow');
    const clicks = [];
    Tessaron.on(chart, 'OnMClick', (button, x, y) => clicks.push([button, x, y]));
    const load = (url) => new Promise((ok) => {
      const img = new Image();
      img.onload = () => ok([img.naturalWidth, img.naturalHeight]);
      img.onerror = () => ok('refused');
      img.src = url;
    });
    const before = Tessaron.chartUrl(chart, 320, 200);
    const size = await load(before);
    await chart.call('Redraw');
    const after = Tessaron.chartUrl(chart, 320, 200);
    await Tessaron.chartClick(chart, 12, 34, 0);
    while (clicks.length === 0) await new Promise((r) => setTimeout(r, 10));
    return [size, before !== after, clicks, await load('tessaron://chart/987654?w=10&h=10'),
            await load('tessaron://chart/' + chart.handle + '?w=0&h=10')];
  )");
  EXPECT_EQ(outcome, R"([[320,200],true,[[0,12,34]],"refused","refused"])");
}

// Base.StringStorage is in the creatable list, so creating it yields a proxy with a numeric
// handle.
TEST_F(PageBridgeTest, PagesCreateOnlyTheClassesOfferedToThem) {
  const WindowHandle host = Show();
  EXPECT_EQ(Run(host,
                "const s = await Tessaron.create('Base.StringStorage');"
                "return typeof s.handle"),
            R"("number")");
}

// Writes a small PNG picture to `path`.
void WritePng(const std::string& path) {
  // A 3 by 2 surface, so a served image loads with natural width 3.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

// Of five files, only the regular PNG loads (width 3). The text file, the symlink to the picture,
// the directory and the missing file load as 0. So do index 5 (past the list), -1 and "x", giving
// eight results in all.
TEST_F(PageBridgeTest, SiteImagesAreServedOnlyAsRegularImageFiles) {
  namespace stdfs = std::filesystem;
  const std::string folder = testenv::Root() + "/rating/";
  stdfs::create_directories(folder);
  WritePng(folder + "photo.png");
  std::ofstream(folder + "notes.png") << "not a picture";
  // A link to a valid picture, which still loads as 0 in this test.
  stdfs::create_symlink(folder + "photo.png", folder + "link.png");
  stdfs::create_directories(folder + "dir.png");
  const std::vector<std::string> files = {"photo.png", "notes.png", "link.png", "dir.png",
                                          "missing.png"};
  options.site_image = [&](ScriptObjects* objects, int index) -> std::optional<std::string> {
    // The callback receives the page's objects and serves images only for this page's set.
    if (objects != named.get()) return std::nullopt;  // the images of this page's objects
    if (index < 0 || index >= static_cast<int>(files.size())) return std::nullopt;
    return folder + files[index];
  };
  const WindowHandle host = Show();
  EXPECT_EQ(Run(host, R"(
    const load = (url) => new Promise((ok) => {
      const img = new Image();
      img.onload = () => ok(img.naturalWidth);
      img.onerror = () => ok(0);
      img.src = url;
    });
    const out = [];
    for (let i = 0; i <= 5; ++i) out.push(await load(Tessaron.siteImageUrl(i)));
    out.push(await load('tessaron://site-image/-1'), await load('tessaron://site-image/x'));
    return out;
  )"),
            "[3,0,0,0,0,0,0,0]");
}

}  // namespace
}  // namespace ui::gtk::testing
