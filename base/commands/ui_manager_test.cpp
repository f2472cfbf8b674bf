// The user-interface manager: its items, and accelerator tables loaded from files whose keys
// run commands, through the loop's key filter as the main frame uses them.
#include "base/ui_manager.h"

#include <gtest/gtest.h>

#include "commands/command_test_util.h"
#include "testing/test_env.h"
#include "ui/key.h"
#include "ui_testing/scoped_headless.h"

namespace {

using testenv::RecordingHandler;

// Five bindings with varied spacing and modifier case. F9 names a command the router never
// registers.
constexpr char kGlobal[] = R"(# Global accelerators
F5            = RunFullAnalysis
Ctrl+O        = OpenFile
ctrl + shift + s = SaveFile
Alt+F4=CloseSession
F9 = NoSuchCommand
)";

// Each test gets a manager initialised with a router of four commands, plus one accelerator table
// from it.
class UIManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(manager_);
    ASSERT_EQ(manager_->Initialize(commander_.get()), S_OK);
    ASSERT_EQ(manager_->get_Accelerators(table_.put()), S_OK);
  }
  // Writes `text` to a file, loads it into table_, and returns whether the load succeeded.
  bool Load(const std::string& text) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(table_->Load(testenv::WriteFile("Global.acc", text), &ok), S_OK);
    return ok != VARIANT_FALSE;
  }
  // The -1 is left in place if get_Count writes nothing.
  LONG Count() {
    LONG n = -1;
    table_->get_Count(&n);
    return n;
  }
  std::string LoadError() {
    std::string error;
    table_->get_LoadError(&error);
    return error;
  }

  ui_testing::ScopedHeadless headless_;
  ComPtr<RecordingHandler> handler_ = new RecordingHandler;
  ComPtr<ICommander> commander_ = testenv::MakeCommander(
      handler_.get(), {"RunFullAnalysis", "OpenFile", "SaveFile", "CloseSession"});
  ComPtr<IUIManager2> manager_ = CreateComObject<IUIManager2>(base::kClsidUIManager);
  ComPtr<IAcceleratorTable> table_;
};

TEST_F(UIManagerTest, ABoundKeyRunsItsCommandThroughTheKeyFilter) {
  ASSERT_TRUE(Load(kGlobal)) << LoadError();
  EXPECT_EQ(Count(), 5);
  EXPECT_EQ(LoadError(), "");
  const ui::WindowHandle frame = headless_.NewFrame();
  const ui::WindowHandle page = headless_.NewChild(frame);
  // The main frame's filter: the tables first; what they run never reaches a window.
  ui::Loop().SetKeyFilter([&](const ui::KeyEvent& e) {
    return table_->TranslateAccelerator(static_cast<LONG>(e.key), static_cast<LONG>(e.modifiers),
                                        ToVariantBool(e.down)) == S_OK;
  });
  headless_->UserKey(page, ui::Key::kF5);
  headless_->UserKey(page, ui::CharKey('O'), ui::kCtrl);
  headless_->UserKey(page, ui::CharKey('S'), ui::kCtrl | ui::kShift);
  headless_->UserKey(page, ui::Key::kF4, ui::kAlt);
  // Ctrl+Alt+O matches no binding, because modifiers must match exactly, not merely include Ctrl.
  headless_->UserKey(page, ui::CharKey('O'), ui::kCtrl | ui::kAlt);  // other modifiers: unbound
  // F9's command is unknown, so the table answers S_FALSE and the press reaches the page.
  headless_->UserKey(page, ui::Key::kF9);                            // bound to no command
  headless_->DeliverAll();

  std::vector<std::string> ran;
  for (const auto& call : handler_->calls) ran.push_back(call.name);
  EXPECT_EQ(ran,
            (std::vector<std::string>{"RunFullAnalysis", "OpenFile", "SaveFile", "CloseSession"}));
  // The page saw every key release, and the presses of the two keys no command took.
  std::vector<std::string> reached;
  for (const auto& e : headless_->KeysDelivered(page)) {
    reached.push_back(ui::KeyName(e.key) + (e.down ? " down" : " up"));
  }
  // Four presses ran commands and were swallowed. Every release, plus the presses of Ctrl+Alt+O
  // and F9, reached the page.
  EXPECT_EQ(reached, (std::vector<std::string>{"F5 up", "O up", "S up", "F4 up", "O down", "O up",
                                               "F9 down", "F9 up"}));
}

// For each case, a good file is loaded first, so the empty count afterwards shows that a failed
// load also drops the earlier bindings.
TEST_F(UIManagerTest, AMalformedFileLoadsNothingAndSaysWhy) {
  // 70 × 1024 = 71680 bytes, above the 65536-byte limit that the "huge" case expects.
  std::string huge(70 * 1024, '#');
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  };
  // The NUL case passes the length 28 explicitly, so the string keeps its embedded NUL byte
  // instead of ending there.
  const Case cases[] = {
      {"no equals sign", "F5 = RunFullAnalysis\nF6 RunFullAnalysis\n", "line 2: no \"=\""},
      {"unknown key", "F33 = RunFullAnalysis", "line 1: \"F33\" is no key name"},
      {"unknown modifier", "Cmd+O = OpenFile", "\"Cmd\" is no modifier"},
      {"modifier twice", "Ctrl+ctrl+O = OpenFile", "given twice"},
      {"modifier without key", "Ctrl+ = OpenFile", "missing"},
      {"no command", "F5 =", "is no command name"},
      {"command with blanks", "F5 = Run Full Analysis", "is no command name"},
      {"key bound twice", "Ctrl+O = OpenFile\nctrl+o = SaveFile", "line 2: the key"},
      {"NUL byte", std::string("F5 = OpenFile\n\0F6 = SaveFile", 28), "line 2: a NUL byte"},
      {"huge", huge, "larger than 65536 bytes"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(kGlobal));
    EXPECT_FALSE(Load(c.text)) << c.what;
    EXPECT_EQ(Count(), 0) << c.what;  // never a part of the file
    EXPECT_NE(LoadError().find(c.reason), std::string::npos) << c.what << ": " << LoadError();
    // F5 was bound by the good file; after the failed load it no longer runs anything.
    EXPECT_EQ(table_->TranslateAccelerator(static_cast<LONG>(ui::Key::kF5), 0, VARIANT_TRUE),
              S_FALSE);
  }
  VARIANT_BOOL ok = VARIANT_TRUE;
  // A file that does not exist still returns S_OK, with ok false and the path in the message.
  EXPECT_EQ(table_->Load(testenv::Root() + "/missing.acc", &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_NE(LoadError().find("missing.acc"), std::string::npos);
  // Blank lines, a comment and a CRLF line ending are valid and bind nothing.
  EXPECT_TRUE(Load("\n# nothing bound\n\r\n"));
  EXPECT_EQ(Count(), 0);
  EXPECT_TRUE(handler_->calls.empty());
}

// Items keep their order and properties, child lookup is cached without case, and each accelerator
// table is separate from the others.
TEST_F(UIManagerTest, ItemsKeepPropertiesAndChildrenAndTablesAreSeparate) {
  ComPtr<IUIItems> items;
  ASSERT_EQ(manager_->get_Items(items.put()), S_OK);
  ComPtr<IUIItem> item;
  ASSERT_EQ(items->Add("Main", item.put()), S_OK);
  LONG count = 0;
  items->get_Count(&count);
  EXPECT_EQ(count, 1);
  ComPtr<IUIItem> first;
  ASSERT_EQ(items->get_Item(0, first.put()), S_OK);
  EXPECT_EQ(first, item);
  // With one item, index 1 is out of range.
  EXPECT_EQ(items->get_Item(1, first.put()), E_INVALIDARG);

  EXPECT_EQ(item->SetProperty("Open", Variant::I2(-1)), S_OK);
  Variant open;
  // Property names match without case: "OPEN" finds "Open".
  EXPECT_EQ(item->GetProperty("OPEN", &open), S_OK);
  EXPECT_EQ(open, Variant::I2(-1));
  EXPECT_EQ(item->GetProperty("Closed", &open), S_FALSE);
  ComPtr<IDispatch> view, again;
  ASSERT_EQ(item->get_Child("Standard.View", view.put()), S_OK);
  // Child names also match without case, so both lookups return one cached object.
  ASSERT_EQ(item->get_Child("standard.view", again.put()), S_OK);
  EXPECT_EQ(view, again);
  EXPECT_TRUE(view.As<IUIView>());
  EXPECT_EQ(item->Refresh(), S_OK);

  ComPtr<IAcceleratorTable> second;
  ASSERT_EQ(manager_->get_Accelerators(second.put()), S_OK);
  // table_ and second are distinct objects, so loading table_ leaves second empty.
  EXPECT_NE(second, table_);
  ASSERT_TRUE(Load(kGlobal));
  LONG n = -1;
  second->get_Count(&n);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(manager_.As<IUIManager>());
  EXPECT_EQ(manager_->Initialize(nullptr), E_POINTER);
}

}  // namespace
