// The session document and the session list: pages, paths, the unit system, ownership and
// the weak links between sessions, views and their holders.
#include "session/session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "session/session_list.h"
#include "session/session_test_util.h"
#include "tessaronlib/type_library.h"

namespace tessaron {
namespace {

using namespace testing;

using SessionDocumentTest = SessionFixture;

// Every page's settings are the program's "Columns" collection, shared by all sessions of the list
// rather than copied per session.
TEST_F(SessionDocumentTest, ListedSessionHasFourPagesSharingTheColumns) {
  CSession& a = NewSession();
  CSession& b = NewSession();
  const ComPtr<ICollection> columns = Columns();
  std::vector<std::string> names;
  for (const auto& page : a.GetPages()) {
    names.push_back(CSession::PageName(page.get()));
    ComPtr<IDispatch> settings;
    ASSERT_EQ(page->get_Settings(settings.put()), S_OK);
    EXPECT_EQ(QueryAs<ICollection>(settings.get()), columns);
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"Stage-Area", "ContinuousQ", "InstantaneousQ", "Analysis"}));
  EXPECT_EQ(a.GetColumnSettings(), columns);
  EXPECT_EQ(b.GetColumnSettings(), columns);
  EXPECT_EQ(a.GetName(), "/tmp/Temp/");

  // The lookup ignores case but not spelling, so "Stage Area" with a space finds nothing. Ensuring
  // an existing page in another case adds no fifth page.
  ASSERT_TRUE(a.GetPage("stage-area"));
  EXPECT_EQ(CSession::PageName(a.GetPage("stage-area").get()), "Stage-Area");
  EXPECT_FALSE(a.GetPage("Stage Area"));
  a.EnsurePage("ANALYSIS");
  EXPECT_EQ(a.GetPages().size(), 4u);
}

// Only a UnitSystem of 0 selects feet. A missing value, any other number or a value that is not a
// number all give metres.
TEST_F(SessionDocumentTest, UnitSystemChoosesTheDistanceUnit) {
  const struct {
    const char* what;
    Variant unit_system;  // empty: missing
    const char* unit;
  } cases[] = {
      {"missing", Variant(), "m"},
      {"English", Variant(LONG{0}), "ft"},
      {"any other value", Variant(LONG{2}), "m"},
      {"no number", Variant("metric"), "m"},
  };
  for (const auto& c : cases) {
    // The Units collection is emptied each round, so a case never inherits the previous case's
    // UnitSystem; the "missing" case writes nothing.
    auto units = Child(program.get(), "Units");
    Check<ICollection>(units->Clear());
    if (!c.unit_system.IsEmpty()) Put(units.get(), "UnitSystem", c.unit_system);
    std::string unit;
    ASSERT_EQ(NewSession().GetFlowData()->get_DistanceUnit(&unit), S_OK);
    EXPECT_EQ(unit, c.unit) << c.what;
  }
}

// The folder keeps its trailing slash and is also stored as "SessionPath" in the settings. The
// rating name is the folder's last part, and is empty for the root or a bare file name.
TEST_F(SessionDocumentTest, PathGivesTheFolderAndTheRatingName) {
  const struct {
    const char* path;
    const char* folder;
    const char* rating;
  } cases[] = {
      {"/sites/Main Weir/rating.tqdata", "/sites/Main Weir/", "Main Weir"},
      {"/rating.tqdata", "/", ""},
      {"Weir/rating.tqdata", "Weir/", "Weir"},
      {"rating.tqdata", "", ""},
      {"", "", ""},
  };
  CSession& session = NewSession();
  // No length limit: a folder of 300 characters stays whole.
  const std::string deep = "/" + std::string(300, 'd');
  // With a 300-character folder "/ddd...", the folder returned is "/ddd.../" and the rating name
  // is the 300 characters without the leading slash.
  session.SetPath(deep + "/rating.tqdata");
  EXPECT_EQ(session.UpdateSessionPath(), deep + "/");
  EXPECT_EQ(session.GetRatingName(), deep.substr(1));
  for (const auto& c : cases) {
    session.SetPath(c.path);
    EXPECT_EQ(session.UpdateSessionPath(), c.folder) << c.path;
    EXPECT_EQ(Text(Peek(session.GetSettings().get(), Variant("SessionPath"))), c.folder);
    EXPECT_EQ(session.GetRatingName(), c.rating) << c.path;
  }
}

// Dates are days in the variant date scale, where 2.0 is 1900-01-01. The time part appears only
// when it is not midnight; 39142.5 is noon.
TEST_F(SessionDocumentTest, DatesAreTheVariantText) {
  EXPECT_EQ(CSession::DateToText(39142.5), "2007-03-01 12:00:00");
  EXPECT_EQ(CSession::DateToText(2.0), "1900-01-01");
}

TEST_F(SessionDocumentTest, UpdatingAMissingPageRecordsTheError) {
  CSession& session = NewSession();
  // A page found in any case returns 1. A missing page returns 0 and records AnalysisDataNotFound
  // as the session's error.
  EXPECT_EQ(session.UpdatePage("continuousq"), 1);
  EXPECT_EQ(session.UpdatePage("Site"), 0);
  EXPECT_EQ(session.GetError(), (ErrorRecord{"AnalysisDataNotFound", "", "", ""}));
}

TEST_F(SessionDocumentTest, RemovedSessionIsGoneForEveryRef) {
  CSession* first = &NewSession();
  CSession* second = &NewSession();
  const SessionRef ref = list.RefOf(first);
  EXPECT_EQ(list.Find(ref), first);
  // A ref to no session is already expired.
  EXPECT_TRUE(list.RefOf(nullptr).expired());

  EXPECT_TRUE(list.RemoveSession(first));
  // Removing a session that is no longer listed still returns true and changes nothing.
  EXPECT_TRUE(list.RemoveSession(first));  // not listed: nothing happens
  EXPECT_EQ(list.Sessions(), std::vector<CSession*>{second});
  EXPECT_EQ(list.Find(ref), nullptr);
  // A later session, even at the same address, is not the one the ref named.
  CSession* third = &NewSession();
  EXPECT_EQ(list.Find(ref), nullptr);
  EXPECT_EQ(list.Find(list.RefOf(third)), third);
}

TEST_F(SessionDocumentTest, DeleteAllClosesTheViewsThatStillExist) {
  RecordingView kept;
  auto gone = std::make_unique<RecordingView>();
  NewSession(&kept);
  NewSession(gone.get());
  // Destroying the view expires its link, so DeleteAll sends a close request only to the view that
  // still exists.
  gone.reset();  // its session must not reach it
  list.DeleteAll();
  EXPECT_TRUE(list.Sessions().empty());
  EXPECT_EQ(kept.close_requests, 1);
}

TEST_F(SessionDocumentTest, SessionThatCannotBeConfiguredIsNotListed) {
  RecordingView view;
  {
    UncreatableClass no_pages(tessaronlib::kClsidAnalysisData);
    // When the analysis data class cannot be created, the throw leaves the list empty and sends
    // the view no close request.
    EXPECT_THROW(NewSession(&view), ComError);
  }
  EXPECT_TRUE(list.Sessions().empty());
  EXPECT_EQ(view.close_requests, 0);

  CSessionList unset;
  // A list that was never given settings throws instead of creating a session.
  EXPECT_THROW(unset.CreateSession(nullptr, "x", nullptr), ComError);
}

TEST(SessionView, SessionWithoutListClosesItsLiveViewOnce) {
  RecordingView view;
  {
    // A session made without a list still sends its view exactly one close request, when it is
    // destroyed. Without language texts, GetString returns an empty string.
    CSession session(nullptr, &view);
    EXPECT_EQ(session.GetView(), &view);
    EXPECT_EQ(session.GetString("StartHere"), "");
  }
  EXPECT_EQ(view.close_requests, 1);
}

}  // namespace
}  // namespace tessaron
