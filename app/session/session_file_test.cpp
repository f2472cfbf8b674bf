// The rating file: what a save writes (read back by an independent reader), what an open
// reads, and that failed saves and refused files change nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/storage_persistence.h"
#include "session/session.h"
#include "session/session_test_util.h"
#include "storage/storage.h"
#include "tessaronlib/type_library.h"
#include "testing/persisted_bytes.h"
#include "testing/test_env.h"
#include "testing/unprivileged.h"

namespace tessaron {
namespace {

using namespace testing;
using testenv::StreamBytes;

// A folder of its own for the running test.
std::string Folder(const std::string& name) {
  // Each test gets its own folder under the work dir, named after the running test, so files left
  // by one test never meet another's. create_directories does nothing when the folder is already
  // there.
  const std::string folder = testenv::WorkDir() + "/" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/" +
                             name;
  std::filesystem::create_directories(folder);
  return folder;
}

std::string Bytes(const std::string& path) { return testenv::ReadFile(path); }

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream truncates the file and is closed at the end of the statement. An empty
  // `bytes` leaves an empty file, which the "empty" case relies on.
  std::ofstream(path, std::ios::binary) << bytes;
}

// The files of `folder`, temporary ones included.
std::vector<std::string> FilesIn(const std::string& folder) {
  // Sorting makes the list comparable with a fixed vector, since directory_iterator gives no
  // order.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The fixture's `folder` and `path` are set up at construction, while the current test's info is
// available. The folder name holds a space.
struct RatingFileTest : SessionFixture {
  // A session with a continuous series, two measurements, a trapezoid and some settings.
  CSession& Filled(CSession& session) {
    // The 50 rows of this series come back as the 50 merged results after an open.
    EXPECT_TRUE(
        session.AddSourceData("ContinuousQ", "/data/series.csv", Series(50).get(), nullptr));
    // Two one-row measurements under the same file name; m shifts both values, so the first is
    // 40000.25 and 3.5 and the second is 40001.25 and 4.5. In the file they become sources 00000
    // and 00001 by order of adding.
    for (int m = 0; m < 2; ++m) {
      auto table = Table({{"Time", "", "VariantDate", {40000.25 + m}},
                          {"TotalDischarge", "m^3/s", "DOUBLE", {3.5 + m}}});
      EXPECT_TRUE(session.AddSourceData("InstantaneousQ", "m.csv", table.get(), nullptr));
    }
    // Geometry type 1 with a top of 5.0 is what the opened session's TrapezoidTop is checked
    // against.
    auto flow = session.GetFlowData();
    flow->put_GeometryType(1);
    flow->put_TrapezoidTop(5.0);
    flow->put_MinStage(0.25);
    session.UpdatePage("Stage-Area");  // as the geometry dialog does
    // The "Weir" name under DisplayInformation is what an open without pages is checked to read.
    Put(Child(session.GetSettings().get(), "DisplayInformation").get(), "Name", Variant("Weir"));
    session.SetReportUserStage(1.5, "m");
    return session;
  }

  // Every element of the file as "path kind [class id of a stream's first 16 bytes]", read
  // by olefile; empty when that reader is missing.
  std::vector<std::string> Elements(const std::string& path) {
    // Without python3 and olefile the list is empty, and the element comparison is skipped.
    if (std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0) return {};
    // Paths come out sorted and joined by "/". A stream also shows its first 16 bytes read as a
    // little-endian GUID in upper case, for comparison with Id().
    const std::string script = testenv::WriteFile("list.py", R"(
import sys, uuid, olefile
ole = olefile.OleFileIO(sys.argv[1])
for p in sorted(ole.listdir(streams=True, storages=True)):
    if ole.get_type(p) == olefile.STGTY_STREAM:
        print("/".join(p), "stream", str(uuid.UUID(bytes_le=ole.openstream(p).read(16))).upper())
    else:
        print("/".join(p), "storage")
)");
    const std::string out = testenv::Root() + "/list.txt";
    // Each argument is single-quoted so the space in "Main Weir" survives the shell. A nonzero
    // status means the script failed.
    EXPECT_EQ(
        std::system(("/usr/bin/python3 '" + script + "' '" + path + "' > '" + out + "'").c_str()),
        0);
    std::vector<std::string> lines;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::string folder = Folder("Main Weir");
  std::string path = folder + "/rating.tqdata";
};

// Drops the first and last characters of GuidToString's result, the braces around the GUID, to
// match the script's output.
std::string Id(const CLSID& clsid) {
  const std::string s = GuidToString(clsid);
  return s.substr(1, s.size() - 2);
}

// The source's raw table; null when it has none (a generated source without a table).
ComPtr<ISampleTable> RawTable(IAnalysisData* page, LONG index) {
  // Reads raw item 0 of the source. A null result is allowed and is compared as null against the
  // other session.
  ComPtr<ISampleTable> raw;
  EXPECT_TRUE(SUCCEEDED(SourceSession(page, index)->get_RawItem(0, raw.put())));
  return raw;
}

std::string FlowSettingsBytes(CSession& session) {
  ComPtr<IDispatch> settings;
  EXPECT_EQ(session.GetFlowData()->get_Settings(settings.put()), S_OK);
  return StreamBytes(settings.get());
}

// The file "first" has the four pages of a new session plus "Extra", so opening it gives five
// pages.
TEST_F(RatingFileTest, SavedRatingHoldsExactlyItsElementsAndOpensTheSame) {
  // A file with a fifth page gives the session that page.
  const std::string first = folder + "/first.tqdata";
  {
    CSession& maker = NewSession();
    maker.EnsurePage("Extra");
    ASSERT_TRUE(maker.Save(first));
  }
  CSession& saved = NewSession();
  ASSERT_TRUE(saved.Open(first, true));
  ASSERT_EQ(saved.GetPages().size(), 5u);
  EXPECT_EQ(CSession::PageName(saved.GetPages()[4].get()), "Extra");
  Filled(saved);
  ASSERT_TRUE(saved.Save(path));
  // The existing comment's rule: Save to another path writes there but leaves GetPath at the
  // opened file.
  EXPECT_EQ(saved.GetPath(), first);  // a save to another path keeps the session's

  const std::string session_id = Id(base::kClsidDataSession);
  // In sorted order, as the script prints them. Pages without sources (Analysis, Extra) still get
  // an empty SourceData storage. Every source stream starts with the DataSession class id, and
  // both Settings streams start with the Collection class id.
  const std::vector<std::string> want = {
      "DataPages storage",
      "DataPages/Analysis storage",
      "DataPages/Analysis/SourceData storage",
      "DataPages/ContinuousQ storage",
      "DataPages/ContinuousQ/SourceData storage",
      "DataPages/ContinuousQ/SourceData/00000 storage",
      "DataPages/ContinuousQ/SourceData/00000/DataSession stream " + session_id,
      "DataPages/Extra storage",
      "DataPages/Extra/SourceData storage",
      "DataPages/InstantaneousQ storage",
      "DataPages/InstantaneousQ/SourceData storage",
      "DataPages/InstantaneousQ/SourceData/00000 storage",
      "DataPages/InstantaneousQ/SourceData/00000/DataSession stream " + session_id,
      "DataPages/InstantaneousQ/SourceData/00001 storage",
      "DataPages/InstantaneousQ/SourceData/00001/DataSession stream " + session_id,
      "DataPages/Stage-Area storage",
      "DataPages/Stage-Area/SourceData storage",
      "DataPages/Stage-Area/SourceData/_stagearea_equations_ storage",
      "DataPages/Stage-Area/SourceData/_stagearea_equations_/DataSession stream " + session_id,
      "DataPages/Stage-Area/SourceData/_stagearea_geometry_ storage",
      "DataPages/Stage-Area/SourceData/_stagearea_geometry_/DataSession stream " + session_id,
      "FlowData storage",
      "FlowData/Settings stream " + Id(base::kClsidCollection),
      "Settings stream " + Id(base::kClsidCollection),
  };
  const std::vector<std::string> got = Elements(path);
  // An empty list means olefile is missing, not an empty file.
  if (!got.empty()) {
    EXPECT_EQ(got, want);
  }

  // The view records the title the session sets, which must become the opened path.
  RecordingView view;
  CSession& opened = NewSession(&view);
  ASSERT_TRUE(opened.Open(path, true));
  EXPECT_EQ(opened.GetPath(), path);
  EXPECT_EQ(view.title, path);
  // The settings and flow settings are compared as serialized bytes, so any value lost in the
  // round trip shows up as a byte difference.
  EXPECT_EQ(StreamBytes(opened.GetSettings().get()), StreamBytes(saved.GetSettings().get()));
  EXPECT_EQ(FlowSettingsBytes(opened), FlowSettingsBytes(saved));
  double top = 0;
  opened.GetFlowData()->get_TrapezoidTop(&top);
  EXPECT_EQ(top, 5.0);
  ASSERT_EQ(opened.GetPages().size(), 5u);
  // Pages are matched by position: same name, same sources, byte-equal raw tables and source info.
  for (std::size_t p = 0; p < 5; ++p) {
    IAnalysisData* was = saved.GetPages()[p].get();
    IAnalysisData* is = opened.GetPages()[p].get();
    EXPECT_EQ(CSession::PageName(is), CSession::PageName(was));
    ASSERT_EQ(SourceNames(is), SourceNames(was)) << CSession::PageName(was);
    for (LONG s = 0; s < static_cast<LONG>(SourceNames(is).size()); ++s) {
      const ComPtr<ISampleTable> raw = RawTable(is, s), raw_was = RawTable(was, s);
      ASSERT_EQ(raw == nullptr, raw_was == nullptr);
      if (raw) {
        EXPECT_EQ(StreamBytes(raw.get()), StreamBytes(raw_was.get()));
      }
      EXPECT_EQ(StreamBytes(SourceInfo(is, s).get()), StreamBytes(SourceInfo(was, s).get()));
    }
  }
  // The opened pages were merged.
  auto results = ResultsOf(opened.GetPage("ContinuousQ").get());
  EXPECT_EQ(RowCount(TableAt(results.get(), 0).get()), 50);

  // Saving with an empty path writes the session's own file.
  std::filesystem::remove(path);
  ASSERT_TRUE(opened.Save(""));
  EXPECT_TRUE(std::filesystem::exists(path));
}

// With load_pages false the path, title, settings and flow data are read, but every page stays
// without sources.
TEST_F(RatingFileTest, OpenWithoutPagesReadsSettingsAndFlowDataOnly) {
  ASSERT_TRUE(Filled(NewSession()).Save(path));
  RecordingView view;
  CSession& preview = NewSession(&view);
  ASSERT_TRUE(preview.Open(path, false));
  EXPECT_EQ(preview.GetPath(), path);
  EXPECT_EQ(view.title, path);
  EXPECT_EQ(
      Text(Peek(Child(preview.GetSettings().get(), "DisplayInformation").get(), Variant("Name"))),
      "Weir");
  double top = 0;
  preview.GetFlowData()->get_TrapezoidTop(&top);
  EXPECT_EQ(top, 5.0);
  for (const auto& page : preview.GetPages()) EXPECT_TRUE(SourceNames(page.get()).empty());
}

// Both spoiled sessions must fail the save with the exact error record, leave the old file's bytes
// as they were, and create no new file.
TEST_F(RatingFileTest, FailedSaveKeepsWhatWasThere) {
  ASSERT_TRUE(Filled(NewSession()).Save(path));
  const std::string old_bytes = Bytes(path);
  const struct {
    const char* what;
    void (*spoil)(CSession&);
  } cases[] = {
      {"a page name no storage may have", [](CSession& s) { s.EnsurePage("Left:Bank"); }},
      {"settings holding an object that cannot be stored",
       [](CSession& s) { Put(s.GetSettings().get(), "Table", Variant(Series(2).get())); }},
  };
  for (const auto& c : cases) {
    CSession& session = Filled(NewSession());
    c.spoil(session);
    EXPECT_FALSE(session.Save(path)) << c.what;
    EXPECT_EQ(session.GetError(), (ErrorRecord{"UnableToSaveFile", path, "", ""}));
    EXPECT_EQ(Bytes(path), old_bytes) << c.what;
    const std::string fresh = folder + "/fresh.tqdata";
    EXPECT_FALSE(session.Save(fresh));
    EXPECT_FALSE(std::filesystem::exists(fresh)) << c.what;
  }
  // FilesIn lists temporary files too, so this also shows that no partly written file is left
  // behind.
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"rating.tqdata"});

  // A folder refusing new files to its user keeps its rating as it was.
  CSession& session = Filled(NewSession());
  // 0555 forbids creating files in the folder. The save runs as an unprivileged user, given access
  // to the folder and the file, because a privileged user would pass the permission check.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  ASSERT_TRUE(testenv::AsUnprivileged({folder, path}, [&] { EXPECT_FALSE(session.Save(path)); }));
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(Bytes(path), old_bytes);
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"rating.tqdata"});
}

TEST_F(RatingFileTest, RefusedFileLeavesTheSessionAsItWas) {
  ASSERT_TRUE(Filled(NewSession()).Save(path));
  const std::string good = Bytes(path);
  // A fixed seed of 7 makes the random bytes the same on every run.
  std::string random(4096, '\0');
  std::mt19937 rng(7);
  for (char& c : random) c = static_cast<char>(rng());
  std::string without_pages;
  {
    const std::string p = folder + "/no-pages.tqdata";
    // A compound file with only a Settings stream and no DataPages storage.
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(p, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, root.put()),
              S_OK);
    ASSERT_EQ(SaveObjectToStorage(NewCollection().get(), root.get(), "Settings"), S_OK);
    ASSERT_EQ(root->Commit(), S_OK);
    // Releasing the root storage closes the file before its bytes are read.
    root = nullptr;
    without_pages = Bytes(p);
  }
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"random bytes", random},
      {"empty", ""},
      {"no \"DataPages\"", without_pages},
  };
  const std::string bad = folder + "/bad.tqdata";
  CSession& session = NewSession();
  const ComPtr<ICollection> settings = session.GetSettings();
  const ComPtr<IFlowData> flow_data = session.GetFlowData();
  // The same session takes each refused file in turn. Its settings and flow data must remain the
  // very same objects, its path empty, and its four pages without sources.
  for (const auto& c : cases) {
    WriteBytes(bad, c.bytes);
    EXPECT_FALSE(session.Open(bad, true)) << c.what;
    EXPECT_EQ(session.GetError(), (ErrorRecord{"UnableToOpenFile", bad, "", ""})) << c.what;
    EXPECT_EQ(session.GetPath(), "");
    EXPECT_EQ(session.GetSettings(), settings);
    EXPECT_EQ(session.GetFlowData(), flow_data);
    ASSERT_EQ(session.GetPages().size(), 4u);
    for (const auto& page : session.GetPages()) EXPECT_TRUE(SourceNames(page.get()).empty());
  }
  // A page that cannot be created midway refuses the file the same way.
  {
    // While `no_pages` lives, pages of this class cannot be created, so the open fails partway
    // through a valid file.
    UncreatableClass no_pages(tessaronlib::kClsidAnalysisData);
    EXPECT_FALSE(session.Open(path, true));
  }
  EXPECT_EQ(session.GetSettings(), settings);
  for (const auto& page : session.GetPages()) EXPECT_TRUE(SourceNames(page.get()).empty());
  // Without its pages, the file without "DataPages" is a rating like any other.
  WriteBytes(bad, without_pages);
  // When pages aren't loaded, DataPages is never looked for, so this file opens.
  EXPECT_TRUE(NewSession().Open(bad, false));

  // After all the refusals the same session still opens the good file, with both measurement
  // sources.
  ASSERT_TRUE(session.Open(path, true));
  EXPECT_EQ(SourceNames(session.GetPage("InstantaneousQ").get()),
            (std::vector<std::string>{"00000", "00001"}));
}

}  // namespace
}  // namespace tessaron
