// Language texts: lookups, placeholders, message boxes, the list of languages and the
// selection of another language with the windows that show its texts.
#include <gtest/gtest.h>

#include "shell/language_document.h"
#include "shell/shell_test_util.h"
#include "shell/windows/main_frame_window.h"
#include "tessaron/language.h"

namespace tessaron::testing {
namespace {

using LanguageTest = ShellFixture;

// Each entry of "Language"/"Choices" as text, in list order; the tests compare that order.
std::vector<std::string> Choices(ICollection* settings) {
  const auto choices = base_calls::Child(base_calls::Child(settings, "Language").get(), "Choices");
  std::vector<std::string> names;
  for (LONG i = 0; i < base_calls::ItemCount(choices.get()); ++i) {
    std::string name;
    VariantToString(base_calls::Peek(choices.get(), Variant(i)), &name);
    names.push_back(name);
  }
  return names;
}

TEST(FillPlaceholders, ReplacesEachPlaceholderInItsOwnPass) {
  // Each row holds the text, the three parameters and the expected result. "[%3]" shows that a
  // placeholder with an empty parameter vanishes, and the last row shows that parameters change
  // nothing when the text has no placeholder.
  const struct {
    const char* text;
    const char* p1;
    const char* p2;
    const char* p3;
    const char* filled;
  } cases[] = {
      {"%1 and %2", "a", "b", "", "a and b"},
      {"%1, %1", "x", "", "", "x, x"},
      {"[%3]", "", "", "", "[]"},
      {"%1!", "%2", "two", "", "two!"},  // p1's "%2" is replaced in the next pass
      {"%1", "%1%1", "", "", "%1%1"},    // a parameter is never read again by its own pass
      {"no placeholder", "a", "b", "c", "no placeholder"},
  };
  for (const auto& c : cases) EXPECT_EQ(FillPlaceholders(c.text, c.p1, c.p2, c.p3), c.filled);
}

TEST(LanguageDocument, PlainTextsComeFromTheElementRootOnly) {
  // lang.xml holds "Name" as a text; other.xml is well-formed XML, but its top element is "texts",
  // not the root.
  const std::string file = testenv::WriteFile("lang.xml", LanguageXml({}, {{"Name", "Name"}}));
  const std::string other = testenv::WriteFile("other.xml", "<texts><Name>Name</Name></texts>");
  LanguageDocument doc;
  // Before any load, every key gives "".
  EXPECT_EQ(doc.PlainText("Name"), "");
  ASSERT_TRUE(doc.Load(file));
  EXPECT_EQ(doc.PlainText("Name"), "Name");
  EXPECT_EQ(doc.PlainText("name"), "");  // keys are case-sensitive
  EXPECT_EQ(doc.path(), file);
  // Load answers true for well-formed XML, yet Root stays false and no text is found.
  ASSERT_TRUE(doc.Load(other));
  EXPECT_FALSE(doc.Root());
  EXPECT_EQ(doc.PlainText("Name"), "");
  // A file that does not exist fails to load.
  EXPECT_FALSE(doc.Load(testenv::Root() + "/missing.xml"));
  EXPECT_EQ(doc.path(), other);  // the file last loaded
}

TEST_F(LanguageTest, ShowMessageByLanguageAndKind) {
  ASSERT_TRUE(app->Init());
  const std::string partial = testenv::WriteFile(
      "partial.xml", LanguageXml({{"Errors", {{"Error", "Error"}}}}, {}));  // two sections missing
  // A root element with no sections, so every kind's section is missing.
  const std::string empty = testenv::WriteFile("empty.xml", "<root/>");
  using B = ui::MessageButtons;
  using I = ui::MessageIcon;
  // One row per box: the language file, the kind, the title key, the message key, whether a box
  // appears and what it must hold. Kinds 0 to 2 are message, warning and error.
  const struct {
    std::string language;  // "" for none loaded
    int kind;
    const char* title;
    const char* key;
    bool shown;
    std::string caption;
    std::string text;
    B buttons;
    I icon;
  } cases[] = {
      // No document: every kind, also an unknown one, shows the key as unknown.
      {"", 0, "OpenRating", "RatingAlreadyOpen", true, "", "Unknown message: RatingAlreadyOpen",
       B::kOk, I::kNone},
      {"", 2, "Error", "FileMustBeOpen", true, "", "Unknown message: FileMustBeOpen", B::kOk,
       I::kNone},
      {"", 3, "Error", "FileMustBeOpen", true, "", "Unknown message: FileMustBeOpen", B::kOk,
       I::kNone},
      // An unknown kind with a document shows nothing.
      {"English.xml", 3, "Error", "FileMustBeOpen", false, "", "", B::kOk, I::kNone},
      {"English.xml", -1, "Error", "FileMustBeOpen", false, "", "", B::kOk, I::kNone},
      // A missing section or key: the kind's style, the key as unknown.
      {"empty.xml", 1, "DeleteData", "QuestionDeleteThisData", true, "",
       "Unknown message: QuestionDeleteThisData", B::kYesNo, I::kWarning},
      {"partial.xml", 0, "OpenRating", "RatingAlreadyOpen", true, "",
       "Unknown message: RatingAlreadyOpen", B::kOk, I::kNone},
      {"English.xml", 2, "Error", "NoSuchKey", true, "Error", "Unknown message: NoSuchKey", B::kOk,
       I::kError},
      {"English.xml", 2, "NoTitle", "FileMustBeOpen", true, "", "Open a rating first.", B::kOk,
       I::kError},
      // Complete texts of each kind.
      {"English.xml", 0, "OpenRating", "RatingAlreadyOpen", true, "Open Rating", "Weir is open",
       B::kOk, I::kNone},
      {"English.xml", 1, "DeleteData", "QuestionDeleteThisData", true, "Delete Data", "Delete?",
       B::kYesNo, I::kWarning},
      {"English.xml", 2, "Error", "FileMustBeOpen", true, "Error", "Open a rating first.", B::kOk,
       I::kError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language + " " + std::to_string(c.kind) + " " + c.key);
    // Loading the missing "none.xml" leaves no document. English.xml comes from the language
    // folder, the other files from the test root.
    app->LoadLanguage(c.language.empty()            ? testenv::Root() + "/none.xml"
                      : c.language == "English.xml" ? LanguageFolder() + c.language
                                                    : testenv::Root() + "/" + c.language);
    boxes.clear();
    // p1 "Weir" fills "%1" of RatingAlreadyOpen, which gives "Weir is open".
    const int answer = app->ShowMessage(c.kind, c.title, c.key, "Weir");
    ASSERT_EQ(boxes.size(), c.shown ? 1u : 0u);
    if (!c.shown) {
      EXPECT_EQ(answer, 0);
      continue;
    }
    // The fake box answers Yes to a Yes/No box and OK to any other, until box_answer is changed.
    EXPECT_EQ(answer, c.buttons == B::kYesNo ? ui::kIdYes : ui::kIdOk);
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].buttons, c.buttons);
    EXPECT_EQ(boxes[0].icon, c.icon);
    EXPECT_EQ(boxes[0].owner, app->FrameWindow());
  }
  // From here the fake box answers No, and ShowMessage passes that answer through.
  box_answer = ui::kIdNo;
  app->LoadLanguage(LanguageFolder() + "English.xml");
  EXPECT_EQ(app->ShowMessage(kWarning, "DeleteData", "QuestionDeleteThisData"), ui::kIdNo);
}

TEST_F(LanguageTest, AnErrorRecordReadsAsItsMessageFollowedByItsCause) {
  ASSERT_TRUE(app->Init());
  app->LoadLanguage(LanguageFolder() + "English.xml");
  // The record's fields are the key, three parameters and the cause; without a cause the message
  // stands alone.
  EXPECT_EQ(app->ErrorText({"FileMustBeOpen", "", "", ""}), "Open a rating first.");
  EXPECT_EQ(app->ErrorText({"FileMustBeOpen", "", "", "", "out of memory"}),
            "Open a rating first. (out of memory)");
}

TEST_F(LanguageTest, ChoicesAreTheFolderXmlFilesInByteOrder) {
  // Francais is left with only an upper-case extension, so both the listing and the loading must
  // ignore case.
  stdfs::rename(LanguageFolder() + "Francais.xml", LanguageFolder() + "Francais.XML");
  // Each of these must stay off the list: one is not ".xml", one has no name before ".xml", one
  // holds "..", one has an extension after ".xml", and one holds a backslash.
  for (const char* name : {"notes.txt", ".xml", "a..b.xml", "Zulu.xml.bak", "back\\slash.xml"}) {
    WriteFileAt(LanguageFolder() + name, "<root/>");
  }
  // A folder whose name ends in ".xml" is no regular file.
  stdfs::create_directories(LanguageFolder() + "folder.xml");
  // Deutsch gets the French texts, and it sorts before English in byte order.
  WriteFileAt(LanguageFolder() + "Deutsch.xml", FrancaisXml());
  ASSERT_TRUE(app->Init());
  EXPECT_EQ(Choices(Settings()), (std::vector<std::string>{"Deutsch", "English", "Francais"}));
  EXPECT_EQ(base_calls::Peek(base_calls::Child(Settings(), "Language").get(), Variant("Path")),
            Variant(LanguageFolder()));
  // A language listed by its upper-case extension loads.
  app->SelectLanguage("Francais");
  // No box appears: LanguageFile finds Francais.XML by its scan after the exact name fails.
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(app->GetString("StartHere"), "Commencer");
}

TEST_F(LanguageTest, SelectLanguageStoresLoadsAndShowsTheStartPageAgain) {
  ASSERT_TRUE(StartWithFakeFrame());
  // Start-up has already shown the start page, so the count is taken first.
  const int start_pages = frame_log.start_pages;
  EXPECT_EQ(app->SelectLanguage("Francais"), 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(SettingAt("Language/Current"), Variant("Francais"));
  EXPECT_EQ(app->GetString("StartHere"), "Commencer");
  EXPECT_EQ(frame_log.start_pages, start_pages + 1);
  // One selection gives one redraw of the pane pages and one tree reload.
  EXPECT_EQ(frame_log.pane_pages, 1);
  EXPECT_EQ(frame_log.tree_reloads, 1);

  // A missing file: the box with its full path over the frame; stored, and no texts.
  EXPECT_EQ(app->SelectLanguage("Deutsch"), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Error opening language file: " + LanguageFolder() + "Deutsch.xml");
  EXPECT_EQ(boxes[0].owner, app->FrameWindow());
  EXPECT_EQ(SettingAt("Language/Current"), Variant("Deutsch"));
  EXPECT_EQ(app->GetString("StartHere"), "");
}

// What a page's script reads of "Language": by name, through its dispatch table.
std::string Read(IDispatch* language, const char* member, std::vector<Variant> args = {}) {
  Variant result;
  // Without arguments the member is read as a property; with arguments it is called as a method.
  // Both the call and the conversion to text must succeed.
  EXPECT_EQ(InvokeByName(language, member, args.empty() ? DISPATCH_PROPERTYGET : DISPATCH_METHOD,
                         args, &result),
            S_OK)
      << member;
  std::string text;
  EXPECT_EQ(VariantToString(result, &text), S_OK) << member;
  return text;
}

TEST_F(LanguageTest, ThePagesLanguageObjectAnswersFromTheLanguageLoadedNow) {
  // Quoted.xml holds quotes, a tab, a newline, a backslash and a non-ASCII letter to test the JSON
  // escaping, and it holds "Step" twice to test which one counts.
  WriteFileAt(
      LanguageFolder() + "Quoted.xml",
      LanguageXml({{"Errors", {{"Step3NoDataFound", "%1: \"none\"\tyet %2"}}},
                   {"Messages", {{"Error", "Note"}}}},
                  {{"StartHere", "Line\nbreak \\ é"}, {"Step", "first"}, {"Step", "second"}}));
  ASSERT_TRUE(StartWithFakeFrame());
  IDispatch* language = app->LanguageTexts();
  ASSERT_NE(language, nullptr);
  // Before any change, the page's object answers English, the start-up default.
  EXPECT_EQ(Read(language, "Current"), "English");
  EXPECT_EQ(Read(language, "GetString", {Variant("StartHere")}), "Start Here");
  EXPECT_EQ(Read(language, "GetString", {Variant("Errors")}), "");  // a section is no text
  // GetText takes a section, a key and three parameters; here "%1" becomes "rating.tqdata".
  EXPECT_EQ(Read(language, "GetText",
                 {Variant("Errors"), Variant("UnableToSaveFile"), Variant("rating.tqdata"),
                  Variant(""), Variant("")}),
            "rating.tqdata cannot be saved.");
  // A section that does not exist gives "".
  EXPECT_EQ(Read(language, "GetText",
                 {Variant("Plain"), Variant("StartHere"), Variant(""), Variant(""), Variant("")}),
            "");
  ComPtr<ICollection> choices;
  ASSERT_EQ(static_cast<ILanguage*>(language)->get_Choices(choices.put()), S_OK);
  EXPECT_EQ(base_calls::ItemCount(choices.get()), 3);  // English, Francais, Quoted
  EXPECT_EQ(Read(language, "GetText",
                 {Variant("Messages"), Variant("RatingAlreadyOpen"), Variant("Creek"), Variant(""),
                  Variant("")}),
            "Creek is open");

  // After a change it answers the new language; AllTexts holds every text as JSON, the
  // first of a name counting.
  app->SelectLanguage("Quoted");
  // The same object, fetched before the change, now answers with the new language.
  EXPECT_EQ(Read(language, "Current"), "Quoted");
  EXPECT_EQ(Read(language, "GetString", {Variant("StartHere")}), "Line\nbreak \\ é");
  // Sections come in the order Texts, Messages, Warnings, Errors, and a missing one shows as {}.
  // "\n", "\\", "\"" and "\t" are escaped, and "é" stays as it is.
  EXPECT_EQ(
      Read(language, "AllTexts"),
      R"({"Texts":{"StartHere":"Line\nbreak \\ é","Step":"first"},"Messages":{"Error":"Note"},)"
      R"("Warnings":{},"Errors":{"Step3NoDataFound":"%1: \"none\"\tyet %2"}})");
  // A copy of the list: a page that changes it changes no setting.
  Check<ICollection>(choices->Clear());
  EXPECT_EQ(Choices(Settings()).size(), 3u);
}

TEST_F(LanguageTest, ANameThatIsNoPlainNameIsRefusedAndChangesNothing) {
  ASSERT_TRUE(StartWithFakeFrame());
  // Evil.xml sits in the common folder, two levels above the language folder, where "../../Evil"
  // would lead.
  WriteFileAt(testenv::Root() + "/common/Evil.xml", FrancaisXml());
  // Each is refused: the empty name, one climbing out with "..", ".." alone, a '/' or '\' inside,
  // and ".." within a name.
  for (const char* name : {"", "../Evil", "..", "sub/Francais", "back\\slash", "a..b"}) {
    SCOPED_TRACE(name);
    boxes.clear();
    EXPECT_EQ(app->SelectLanguage(name), 1);
    ASSERT_EQ(boxes.size(), 1u);
    // The box's path is the bare concatenation of the folder, the name and ".xml", unresolved.
    EXPECT_EQ(boxes[0].text, "Error opening language file: " + LanguageFolder() + name + ".xml");
    // The setting and the loaded English texts stay as they were.
    EXPECT_EQ(SettingAt("Language/Current"), Variant("English"));
    EXPECT_EQ(app->GetString("StartHere"), "Start Here");
  }
}

TEST_F(LanguageTest, AStoredNameThatIsNoPlainNameCountsAsMissingAtStart) {
  WriteFileAt(testenv::Root() + "/common/Evil.xml", FrancaisXml());
  // VersionNo 1.21 matches kVersionString, so the stored settings are kept and "Current" is read
  // as written.
  WriteFileAt(StoredSettingsPath(),
              "<collection><collection name=\"Version\"><value name=\"VersionNo\">1.21</value>"
              "</collection><collection name=\"Language\"><value name=\"Current\">../../Evil"
              "</value></collection></collection>");
  ASSERT_TRUE(StartWithFakeFrame());
  ASSERT_EQ(boxes.size(), 1u);
  // The start-up box shows the name unresolved in the path.
  EXPECT_EQ(boxes[0].text, "Error opening language file: " + LanguageFolder() + "../../Evil.xml");
  // Nothing is loaded for a refused name, so no text is found.
  EXPECT_EQ(app->GetString("StartHere"), "");
}

TEST_F(LanguageTest, ALanguageChangeRetitlesEveryOpenRating) {
  ASSERT_TRUE(app->Init());
  SessionWindowContainer& container = app->Frame()->Container();
  // Two ratings open in their own windows; the one opened last becomes active.
  auto* first = dynamic_cast<CSessionWindow*>(container.OpenSession(true, "", false));
  auto* second = dynamic_cast<CSessionWindow*>(container.OpenSession(true, "", false));
  ASSERT_TRUE(first && second);
  // The first window shows tab 2, so its title depends on the language.
  first->SelectPage(2);
  EXPECT_EQ(first->title(), "Step 2. Stage-Area");
  EXPECT_EQ(headless->TabText(first->tab_strip(), 2), "Step 2: Stage-Area");
  ASSERT_EQ(container.ActiveSessionWindow(), second);

  app->SelectLanguage("Francais");
  // Every window's tabs take the new texts, whether it is active or not.
  for (CSessionWindow* w : {first, second}) {
    EXPECT_EQ(headless->TabText(w->tab_strip(), 0), "Commencer");
    EXPECT_EQ(headless->TabText(w->tab_strip(), 2), "Etape 2: Hauteur-Surface");
    EXPECT_EQ(headless->TabText(w->tab_strip(), 5), "Etape 5: Analyse");
  }
  EXPECT_EQ(first->title(), "Etape 2. Hauteur-Surface");
  // The page's internal name stays in English; only its shown texts change.
  EXPECT_EQ(first->CurrentPageName(), "Stage-Area");
  EXPECT_EQ(second->title(), "Commencer");
  // The window that was active before stays active after the refresh.
  EXPECT_EQ(container.ActiveSessionWindow(), second);

  // Shutdown closes the sessions first; their windows go with them.
  const ui::WindowHandle windows[] = {first->window(), second->window()};
  app->Shutdown();
  EXPECT_TRUE(app->Sessions().Sessions().empty());
  // The window handles were kept beforehand because the session windows are gone after Shutdown.
  for (ui::WindowHandle w : windows) EXPECT_FALSE(headless->IsWindow(w));
}

}  // namespace
}  // namespace tessaron::testing
