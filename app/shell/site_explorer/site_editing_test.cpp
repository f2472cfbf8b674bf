/*
 * Tests how CSiteWindow edits a site on disk: label edits that make folders or ratings, rename or
 * are cancelled; deleting; drag and drop; refusals when another program holds a rating; and the
 * tree's context menu with its preview. Each case starts from Reset's fixed site, with B/C open as
 * open_c, and checks the disk, the message boxes (as "key|arguments"), the tree item and where
 * open_c now points. FirstCall finds the number of one file call on a trial run, so that
 * FailingCalls can make exactly that call fail when the same steps run again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "fs/failing_calls.h"
#include "shell/site_explorer/site_test_util.h"
#include "shell/site_explorer/site_window.h"
#include "testing/held_elsewhere.h"

namespace tessaron::testing {
namespace {

// What starts a label edit: a command, or the user directly.
enum class Start { kNewFolder, kNewRating, kRename, kDirect };

// The site every editing case starts from: Sites/{A (rating), B/C (rating), B/Sub/, Empty/,
// New Folder/, New Folder1/}, with B/C open.
struct SiteEditingTest : SiteFixture {
  // Sessions are closed first so that no open rating is left pointing into the site that is
  // removed and rebuilt.
  void Reset() {
    for (CSession* s : app->Sessions().Sessions()) app->CloseSession(s);
    stdfs::remove_all(Sites());
    stdfs::create_directories(Sites());
    MakeRating("A");
    MakeRating("B/C");
    for (const char* f : {"B/Sub", "Empty", "New Folder", "New Folder1"}) {
      stdfs::create_directories(Sites() + "/" + f);
    }
    Site().ReloadTree();
    open_c = Open(Sites() + "/B/C/rating.tqdata");
    Site().ReloadTree();
    // Discards the boxes Reset caused, so each case sees only its own.
    TakeBoxes();
  }
  bool Exists(const std::string& relative) { return stdfs::exists(Sites() + "/" + relative); }
  std::string Contents(const std::string& relative) {
    std::ifstream in(Sites() + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The site's entries below the root, as relative paths in order.
  std::vector<std::string> Disk() {
    std::vector<std::string> all;
    // The result is sorted, so comparing two snapshots does not depend on the order the directory
    // is walked in.
    for (const auto& e : stdfs::recursive_directory_iterator(Sites())) {
      all.push_back(stdfs::relative(e.path(), Sites()).string());
    }
    std::sort(all.begin(), all.end());
    return all;
  }

  // The number (from 1) of the first call logged as `call` while `act` runs; fails the test
  // when there is none.
  static int FirstCall(const char* call, const std::function<void()>& act) {
    // A count of 0 is used here only to log the calls made while act runs.
    const fs::testing::FailingCalls probe(0);
    act();
    const auto& calls = probe.log();
    const auto at = std::find(calls.begin(), calls.end(), call);
    EXPECT_NE(at, calls.end()) << call;
    // Turns the index into the 1-based number that FailingCalls takes, as used later to fail that
    // very call.
    return static_cast<int>(at - calls.begin()) + 1;
  }

  // The session on B/C that Reset opens; the cases check that it stays open and where its path
  // goes.
  CSession* open_c = nullptr;
};

TEST_F(SiteEditingTest, TheEndOfAnEditActsOnDiskByItsMode) {
  const std::string sites = Sites();
  struct Case {
    const char* what;
    const char* select;
    Start start;
    std::string typed;
    bool cancelled;
    std::vector<std::string> made;  // entries there afterwards
    std::vector<std::string> gone;  // entries no longer there
    std::string box;                // "" for none
    std::string item;               // the item's text afterwards; "" when it was removed
    std::string open_c;             // the open rating's path afterwards ("" for kept)
  };
  // A folder refusal names the root plus the typed text, so an empty name expects exactly this
  // prefix.
  const std::string bad_folder = "UnableToCreateFolder|" + sites + "/";
  // A new folder with B/C selected goes beside the rating, into B. Names that are empty, dots, or
  // that contain a slash, a backslash or a line break are refused, and nothing is made. A new
  // rating named like an existing folder, or outside the site, gets the already-exists box with no
  // path. Renaming B onto the empty folder is refused and B stays. A direct edit of the root keeps
  // "Sites" and leaves the disk as it was.
  const Case cases[] = {
      {"a new folder",
       "",
       Start::kNewFolder,
       "Gauges",
       false,
       {"Gauges/folder.tqinfo"},
       {},
       "",
       "Gauges",
       ""},
      {"a cancelled new folder makes nothing",
       "",
       Start::kNewFolder,
       "typed",
       true,
       {},
       {},
       "",
       "",
       ""},
      {"a cancelled new rating makes nothing",
       "B",
       Start::kNewRating,
       "typed",
       true,
       {},
       {},
       "",
       "",
       ""},
      {"a new folder beside a selected rating",
       "B/C",
       Start::kNewFolder,
       "Side",
       false,
       {"B/Side/folder.tqinfo"},
       {"B/C/Side"},
       "",
       "Side",
       ""},
      {"a new folder onto an existing name",
       "",
       Start::kNewFolder,
       "Empty",
       false,
       {},
       {"Empty/folder.tqinfo"},
       bad_folder + "Empty",
       "",
       ""},
      {"an empty name", "", Start::kNewFolder, "", false, {}, {}, bad_folder, "", ""},
      {"a dot", "", Start::kNewFolder, ".", false, {}, {}, bad_folder + ".", "", ""},
      {"two dots", "", Start::kNewFolder, "..", false, {}, {}, bad_folder + "..", "", ""},
      {"a slash", "", Start::kNewFolder, "a/b", false, {}, {"a"}, bad_folder + "a/b", "", ""},
      {"a backslash",
       "",
       Start::kNewFolder,
       "..\\x",
       false,
       {},
       {"..\\x"},
       bad_folder + "..\\x",
       "",
       ""},
      {"a line break",
       "",
       Start::kNewFolder,
       "two\nlines",
       false,
       {},
       {"two\nlines"},
       bad_folder + "two\nlines",
       "",
       ""},
      {"a new rating",
       "",
       Start::kNewRating,
       "Weir",
       false,
       {"Weir/rating.tqdata"},
       {},
       "",
       "Weir",
       ""},
      {"a new rating where its folder is",
       "",
       Start::kNewRating,
       "A",
       false,
       {},
       {},
       "UnableToCreateFileAlreadyExists|",
       "",
       ""},
      {"a new rating named outside the site",
       "",
       Start::kNewRating,
       "../Out",
       false,
       {},
       {},
       "UnableToCreateFileAlreadyExists|",
       "",
       ""},
      {"a folder renamed",
       "B",
       Start::kRename,
       "B2",
       false,
       {"B2/C/rating.tqdata"},
       {"B"},
       "",
       "B2",
       sites + "/B2/C/rating.tqdata"},
      {"a rename onto an empty folder",
       "B",
       Start::kRename,
       "Empty",
       false,
       {"B/C"},
       {"Empty/C"},
       "UnableToRenameFolder|" + sites + "/B",
       "B",
       ""},
      {"a rating renamed",
       "B/C",
       Start::kRename,
       "C2",
       false,
       {"B/C2/rating.tqdata"},
       {"B/C"},
       "",
       "C2",
       sites + "/B/C2/rating.tqdata"},
      {"a rating renamed out of its folder",
       "B/C",
       Start::kRename,
       "../C",
       false,
       {"B/C"},
       {"C"},
       "UnableToRenameFile|" + sites + "/B/C",
       "C",
       ""},
      {"a cancelled rename", "B", Start::kRename, "Z", true, {"B/C"}, {"Z"}, "", "B", ""},
      {"a direct edit renames",
       "B",
       Start::kDirect,
       "B3",
       false,
       {"B3/C"},
       {"B"},
       "",
       "B3",
       sites + "/B3/C/rating.tqdata"},
      {"a direct edit of the root", "", Start::kDirect, "Other", false, {}, {}, "", "Sites", ""},
  };
  // Reset runs for each case, so no case sees what an earlier one made.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    // This snapshot is compared against only when a case lists nothing made or gone.
    const std::vector<std::string> before = Disk();
    Select(c.select);
    switch (c.start) {
      case Start::kNewFolder:
        Site().Run(SiteCommand::kAddFolder);
        break;
      case Start::kNewRating:  // the menu form of the command; another code is no command
        EXPECT_FALSE(Site().HandleCommandId(CSiteWindow::kCommandNewRating, 1));
        EXPECT_TRUE(Site().HandleCommandId(CSiteWindow::kCommandNewRating, 0));
        break;
      case Start::kRename:
        Run("SiteWindowRenameItem");
        break;
      case Start::kDirect:
        ui::Trees().EditLabel(Tree(), Item(c.select));
        break;
    }
    // The item is taken before the edit ends, because a refused or cancelled new item is removed
    // and its text then reads "".
    const ui::TreeItem edited = headless->LabelEditItem(Tree());
    ASSERT_NE(edited, ui::TreeItem::kNone);
    headless->UserEndLabelEdit(Tree(), c.typed, c.cancelled);
    // Delivers the queued notifications, so the window handles the end of the edit before anything
    // is checked.
    headless->DeliverAll();

    // Every end of an edit returns the mode to none, whether it was accepted, refused or
    // cancelled.
    EXPECT_EQ(Site().edit_mode(), CSiteWindow::EditMode::kNone);
    for (const std::string& made : c.made) EXPECT_TRUE(Exists(made)) << made;
    for (const std::string& gone : c.gone) EXPECT_FALSE(Exists(gone)) << gone;
    if (c.made.empty() && c.gone.empty()) {
      // With nothing listed, the whole disk must be unchanged, which also catches stray entries.
      EXPECT_EQ(Disk(), before);
    }
    EXPECT_EQ(TakeBoxes(),
              c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    EXPECT_EQ(ui::Trees().Item(Tree(), edited).text, c.item);
    // No edit closes C; its path follows only a rename of B or of C itself.
    ASSERT_EQ(app->Sessions().Find(app->Sessions().RefOf(open_c)), open_c);
    EXPECT_EQ(open_c->GetPath(), c.open_c.empty() ? sites + "/B/C/rating.tqdata" : c.open_c);
  }
}

TEST_F(SiteEditingTest, ANewRatingIsSavedPreviewedAndOpened) {
  Reset();
  Site().Run(SiteCommand::kAddData);
  headless->UserEndLabelEdit(Tree(), "Weir");
  headless->DeliverAll();
  const std::string file = Sites() + "/Weir/rating.tqdata";
  ASSERT_NE(app->GetActiveSession(), nullptr);
  EXPECT_EQ(app->GetActiveSession()->GetPath(), file);
  // The preview holds the new rating's settings under "Collection".
  const auto settings = QueryAs<ICollection>(Preview().Object("Collection").get());
  ASSERT_TRUE(settings);
  const auto display = base_calls::FindChild(settings.get(), Variant("DisplayInformation"));
  ASSERT_TRUE(display);
  // The site data starts empty but for the name.
  EXPECT_EQ(base_calls::Peek(display.get(), Variant("Name")).bstrVal(), "Weir");
  for (const char* item : {"Number", "Location", "Description"}) {
    const Variant value = base_calls::Peek(display.get(), Variant(item));
    EXPECT_EQ(value.vt(), VT_BSTR) << item;
    EXPECT_EQ(value.bstrVal(), "") << item;
  }

  // A save that fails leaves neither the item nor an empty rating folder.
  const int save_call = FirstCall("mkostemp", [&] {
    Site().Run(SiteCommand::kAddData);
    headless->UserEndLabelEdit(Tree(), "Probe");
    headless->DeliverAll();
  });
  // Selecting the root again puts the next new rating where the trial one went, so the call
  // numbering matches.
  Select("");
  TakeBoxes();
  const fs::testing::FailingCalls fail(save_call);
  Site().Run(SiteCommand::kAddData);
  const ui::TreeItem edited = headless->LabelEditItem(Tree());
  headless->UserEndLabelEdit(Tree(), "Lost");
  headless->DeliverAll();
  // A failed save gives one box, removes the item, and leaves no "Lost" folder behind.
  EXPECT_EQ(TakeBoxes(),
            std::vector<std::string>{"UnableToSaveFile|" + Sites() + "/Lost/rating.tqdata"});
  EXPECT_EQ(ui::Trees().Item(Tree(), edited).text, "");
  EXPECT_FALSE(Exists("Lost"));
}

// A new folder is made with its information file or not at all; a failed save says so.
TEST_F(SiteEditingTest, ANewFolderWhoseInformationCannotBeSavedIsNotMade) {
  Reset();
  const int save_call = FirstCall("mkostemp", [&] {
    Site().Run(SiteCommand::kAddFolder);
    headless->UserEndLabelEdit(Tree(), "Probe");
    headless->DeliverAll();
  });
  // Confirms the trial saved its information file, so the mkostemp found belongs to that save.
  ASSERT_TRUE(Exists("Probe/folder.tqinfo"));
  Select("");
  TakeBoxes();
  const fs::testing::FailingCalls fail(save_call);
  Site().Run(SiteCommand::kAddFolder);
  const ui::TreeItem edited = headless->LabelEditItem(Tree());
  headless->UserEndLabelEdit(Tree(), "Lost");
  headless->DeliverAll();
  EXPECT_EQ(TakeBoxes(),
            std::vector<std::string>{"UnableToSaveFile|" + Sites() + "/Lost/folder.tqinfo"});
  EXPECT_EQ(ui::Trees().Item(Tree(), edited).text, "");
  EXPECT_FALSE(Exists("Lost"));
}

// What another program has open is neither renamed, moved nor deleted under it, whatever the
// rating file's name: the user is told which rating holds the folder. This program's own open
// ratings, and lock files that nothing holds, do not hold it.
TEST_F(SiteEditingTest, AFolderHoldingARatingOpenElsewhereStaysWhereItIs) {
  Reset();
  // D, inside B/Sub, is held by another program; E in Empty is not held, so Empty stays deletable.
  const std::string held = MakeRating("B/Sub/D");
  MakeRating("Empty/E");
  // Opened by path under a name of its own, as scripts can.
  const std::string copy = NewRatingIn(Sites() + "/Copies/Sub", "copy.tqdata");
  const testenv::HeldElsewhere other_a(Sites() + "/A/rating.tqdata");
  const testenv::HeldElsewhere other_d(held);
  const testenv::HeldElsewhere other_copy(copy);
  // Without real holders the refusals below could not happen.
  ASSERT_TRUE(other_a.held() && other_d.held() && other_copy.held());
  Site().ReloadTree();
  const std::string sites = Sites();
  const struct {
    const char* what;
    const char* item;
    std::function<void()> act;
    // "key|item path|path of the rating that holds it".
    std::string box;
  } cases[] = {
      {"a rating renamed", "A",
       [&] {
         Run("SiteWindowRenameItem");
         headless->UserEndLabelEdit(Tree(), "A2");
       },
       "UnableToRenameOpenElsewhere|" + sites + "/A|" + sites + "/A"},
      {"a folder renamed", "B",
       [&] {
         Run("SiteWindowRenameItem");
         headless->UserEndLabelEdit(Tree(), "B2");
       },
       "UnableToRenameOpenElsewhere|" + sites + "/B|" + sites + "/B/Sub/D"},
      {"a folder moved", "B", [&] { headless->UserDrag(Tree(), Item("B"), Item("Empty")); },
       "UnableToMoveOpenElsewhere|" + sites + "/B|" + sites + "/B/Sub/D"},
      {"a rating deleted, before it is asked", "A", [&] { Run("SiteWindowDeleteItem"); },
       "UnableToDeleteOpenElsewhere|" + sites + "/A|" + sites + "/A"},
      {"a folder renamed over a rating of another name", "Copies",
       [&] {
         Run("SiteWindowRenameItem");
         headless->UserEndLabelEdit(Tree(), "Copies2");
       },
       "UnableToRenameOpenElsewhere|" + sites + "/Copies|" + copy},
      {"a folder moved over a rating of another name", "Copies",
       [&] { headless->UserDrag(Tree(), Item("Copies"), Item("Empty")); },
       "UnableToMoveOpenElsewhere|" + sites + "/Copies|" + copy},
      {"a folder deleted over a rating of another name", "Copies/Sub",
       [&] { Run("SiteWindowDeleteItem"); },
       "UnableToDeleteOpenElsewhere|" + sites + "/Copies/Sub|" + copy},
  };
  // Yes would answer any question asked; the delete cases still expect only the refusal, so the
  // check comes before the question.
  box_answer = ui::kIdYes;
  // Every case must leave the disk untouched, so one snapshot serves them all.
  const std::vector<std::string> before = Disk();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Select(c.item);
    c.act();
    headless->DeliverAll();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{c.box});
    EXPECT_EQ(Disk(), before);
    EXPECT_EQ(open_c->GetPath(), sites + "/B/C/rating.tqdata");
  }
  // A folder holding only ratings open here, or none, is deleted as before.
  Open(NewRatingIn(Sites() + "/Empty", "own.tqdata"));
  // A lock file with no holder must not block the delete.
  WriteFileAt(Sites() + "/Empty/left.tqdata.lock", "pid=1\n");  // nothing holds it
  TakeBoxes();
  Select("Empty");
  Run("SiteWindowDeleteItem");
  // The question is the only box, and its argument is empty.
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"QuestionDeleteThisFolder|"});
  EXPECT_FALSE(Exists("Empty"));
}

TEST_F(SiteEditingTest, DeletingAsksThenRemovesTheTreeAndClosesOnlyTheRatingsInside) {
  Reset();
  const std::string outside = testenv::WorkDir() + "/outside";
  stdfs::create_directories(outside);
  WriteFileAt(outside + "/keep", "kept");
  // A link inside B to a folder outside the site; deleting B must not remove what the link points
  // to.
  stdfs::create_directory_symlink(outside, Sites() + "/B/link");
  const std::string b2 = MakeRating("B2");
  CSession* open_b2 = Open(b2);
  const std::string gone = MakeRating("Gone");
  CSession* open_gone = Open(gone);
  // Gone's files are removed while its session stays open; it lies outside B, so deleting B must
  // leave it open.
  stdfs::remove_all(Sites() + "/Gone");  // its file is missing, but it lies outside B
  Site().ReloadTree();
  TakeBoxes();
  const auto still_open = [&](CSession* s) {
    return app->Sessions().Find(app->Sessions().RefOf(s)) != nullptr;
  };

  Select("B");
  // Answered No: nothing is removed and C stays open.
  box_answer = ui::kIdNo;
  Run("SiteWindowDeleteItem");
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"QuestionDeleteThisFolder|"});
  EXPECT_TRUE(Exists("B/C/rating.tqdata"));
  EXPECT_TRUE(still_open(open_c));

  box_answer = ui::kIdYes;
  Run("SiteWindowDeleteItem");
  EXPECT_FALSE(Exists("B"));
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"QuestionDeleteThisFolder|"});
  EXPECT_TRUE(stdfs::is_regular_file(outside + "/keep"));
  EXPECT_FALSE(still_open(open_c));
  EXPECT_TRUE(still_open(open_b2));
  EXPECT_TRUE(still_open(open_gone));
  EXPECT_EQ(TreeLines(),
            (std::vector<std::string>{"Sites (0/0)", "  A (3/3)", "  B2 (3/3)", "  Empty (1/4)",
                                      "  New Folder (1/4)", "  New Folder1 (1/4)"}));

  // A delete that fails part-way keeps the item and still closes what was inside.
  WriteFileAt(Sites() + "/B2/image.png", "x");
  Site().ReloadTree();
  Select("B2");
  int removal = 0;
  {
    // The calls up to the first removal are those of a delete answered No, then one more.
    const fs::testing::FailingCalls probe(0);
    box_answer = ui::kIdNo;
    Run("SiteWindowDeleteItem");
    removal = probe.count() + 1;
  }
  box_answer = ui::kIdYes;
  TakeBoxes();
  {
    const fs::testing::FailingCalls fail(removal);
    Run("SiteWindowDeleteItem");
    ASSERT_GE(static_cast<int>(fail.log().size()), removal);
    // The log marks the call that was made to fail.
    EXPECT_EQ(fail.log()[removal - 1], "unlinkat (fails)");
  }
  // B2 is a rating, so its question and its error use the file keys.
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"QuestionDeleteThisFile|",
                                                   "UnableToDeleteFile|" + Sites() + "/B2"}));
  EXPECT_TRUE(Exists("B2"));
  EXPECT_EQ(ui::Trees().Item(Tree(), Item("B2")).text, "B2");
  // What was inside is closed even though the delete failed; Gone, outside B2, stays open.
  EXPECT_FALSE(still_open(open_b2));
  EXPECT_TRUE(still_open(open_gone));
}

TEST_F(SiteEditingTest, DragAndDropMovesIntoFoldersAndNeverReplaces) {
  struct Case {
    const char* what;
    const char* dragged;
    // nullptr drops below every row.
    const char* target;  // nullptr: below every row
    std::vector<std::string> made;
    std::vector<std::string> gone;
    std::string box;
    // Drop rebuilds the tree only after a move into a folder or the root, failed or not. Dropping
    // on a rating or on nothing returns early and leaves no selection.
    bool reloaded;  // the tree rebuilt with the root selected
  };
  const std::string sites = Sites();
  const Case cases[] = {
      {"a rating into a folder", "B/C", "Empty", {"Empty/C/rating.tqdata"}, {"B/C"}, "", true},
      {"a rating onto the root", "B/C", "", {"C/rating.tqdata"}, {"B/C"}, "", true},
      {"a folder onto a rating", "Empty", "A", {"Empty"}, {"A/Empty"}, "", false},
      {"onto no item", "Empty", nullptr, {"Empty"}, {}, "", false},
      {"a folder into itself",
       "B",
       "B",
       {"B/C"},
       {"B/B"},
       "UnableToMoveFile|" + sites + "/B",
       true},
      {"a folder into its subfolder",
       "B",
       "B/Sub",
       {"B/Sub", "B/C"},
       {"B/Sub/B"},
       "UnableToMoveFile|" + sites + "/B",
       true},
      {"onto its own parent", "B/C", "B", {"B/C/rating.tqdata"}, {}, "", true},
      {"onto a folder holding its name",
       "Empty",
       "New Folder",
       {"Empty", "New Folder/Empty"},
       {},
       "UnableToMoveFile|" + sites + "/Empty",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    // Gives "New Folder" an entry named Empty, so dropping Empty there must fail rather than
    // replace it.
    stdfs::create_directories(Sites() + "/New Folder/Empty");
    Site().ReloadTree();
    Select("B");  // B's children are shown in rows
    headless->UserDrag(Tree(), Item(c.dragged), c.target ? Item(c.target) : ui::TreeItem::kNone);
    headless->DeliverAll();
    for (const std::string& made : c.made) EXPECT_TRUE(Exists(made)) << made;
    for (const std::string& gone : c.gone) EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_EQ(TakeBoxes(),
              c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    const auto selected = Site().SelectedItem();
    EXPECT_EQ(selected.has_value(), c.reloaded);
    if (selected) {
      EXPECT_EQ(selected->kind, SiteItem::Kind::kRoot);
    }
    // Drop clears the highlight and ends the drag image before any early return, so every case
    // ends clean.
    EXPECT_EQ(ui::Trees().DropHighlight(Tree()), ui::TreeItem::kNone);
    EXPECT_FALSE(headless->DragImageOf(Tree()).active);
  }
}

TEST_F(SiteEditingTest, AMovedRatingSavesToItsNewPlaceOnly) {
  Reset();
  Select("B");
  // Moving B moves the open C with it, and the session's path follows.
  headless->UserDrag(Tree(), Item("B"), Item("Empty"));  // B, holding the open C, moves
  headless->DeliverAll();
  const std::string moved = Sites() + "/Empty/B/C/rating.tqdata";
  EXPECT_EQ(open_c->GetPath(), moved);
  EXPECT_EQ(log.activated.back(), Sites() + "/Empty/B/rating.tqdata");
  const auto before = stdfs::last_write_time(moved);
  // The save goes to the new place and does not bring back the old folder B.
  EXPECT_EQ(app->UpdateAll(), 1);  // saves the active rating, C
  EXPECT_FALSE(Exists("B"));
  EXPECT_NE(stdfs::last_write_time(moved), before);

  // A drag released without a move drops nowhere, not where the last drag went.
  Select("Empty");
  // With no move after the drag starts, the target stays none. Releasing over the root therefore
  // drops nowhere, and nothing moves or is reported.
  headless->UserBeginDrag(Tree(), Item("Empty/B"));
  headless->UserDragEnd(Tree(), headless->ItemPoint(Tree(), Item("")));
  headless->DeliverAll();
  EXPECT_TRUE(Exists("Empty/B/C/rating.tqdata"));
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(SiteEditingTest, TheTreesMenuOffersThePanesCommandsAndThePreviewFollowsChanges) {
  Reset();
  std::vector<std::string> offered;
  std::string choose;
  // Picks the menu item named in choose, or answers -1 to dismiss the menu.
  headless->responder().menu = [&](const ui::MenuRequest& menu) {
    offered = menu.items;
    const auto it = std::find(menu.items.begin(), menu.items.end(), choose);
    return it == menu.items.end() ? -1 : static_cast<int>(it - menu.items.begin());
  };
  const auto previewed_name = [&]() -> std::string {
    const auto settings = QueryAs<ICollection>(Preview().Object("Collection").get());
    // "(none)" when the preview holds no settings collection, as for a folder.
    if (!settings) return "(none)";
    const auto display = base_calls::FindChild(settings.get(), Variant("DisplayInformation"));
    return display ? base_calls::Peek(display.get(), Variant("Name")).bstrVal() : "";
  };

  // A dismissed menu selects the item clicked and does nothing else.
  const std::vector<std::string> before = Disk();
  headless->UserRightClick(Tree(), Item("A"));
  headless->DeliverAll();
  EXPECT_EQ(offered, (std::vector<std::string>{"Open", "New folder", "New rating", "Rename",
                                               "Delete", "Refresh"}));
  EXPECT_EQ(ui::Trees().SelectedItem(Tree()), Item("A"));
  EXPECT_EQ(Disk(), before);

  // A change saved to the previewed rating shows at once.
  CSession* open_a = Open(Sites() + "/A/rating.tqdata");
  ASSERT_TRUE(open_a);
  Select("A");
  const auto display = base_calls::Child(open_a->GetSettings().get(), "DisplayInformation");
  Check<ICollection>(display->put_Item(Variant("Name"), Variant("Upper Weir")));
  // Saving the previewed rating refreshes the preview at once.
  app->UpdateRating(open_a);
  EXPECT_EQ(previewed_name(), "Upper Weir");

  // Delete from the menu: the preview follows the selection to the folder that held it.
  choose = "Delete";
  box_answer = ui::kIdYes;
  headless->UserRightClick(Tree(), Item("B/C"));
  headless->DeliverAll();
  EXPECT_FALSE(Exists("B/C"));
  // After the delete the selection moves to the parent folder B, and the preview follows it.
  EXPECT_EQ(ui::Trees().SelectedItem(Tree()), Item("B"));
  EXPECT_EQ(previewed_name(), "(none)");
  // A save of another rating leaves the folder preview as it is.
  app->UpdateRating(open_a);
  EXPECT_EQ(previewed_name(), "(none)");

  // Rename from the menu opens the label editor on the item clicked.
  choose = "Rename";
  headless->UserRightClick(Tree(), Item("Empty"));
  headless->DeliverAll();
  // Rename opens the label editor on the item clicked, not on the one selected before.
  EXPECT_EQ(headless->LabelEditItem(Tree()), Item("Empty"));
  headless->UserEndLabelEdit(Tree(), "Full");
  headless->DeliverAll();
  EXPECT_TRUE(Exists("Full"));
}

}  // namespace
}  // namespace tessaron::testing
