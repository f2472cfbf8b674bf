// A rating-like file: the Base collection and data session stored by name with
// SaveObjectToStorage among plain storages, read back with LoadObjectFromStorage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/type_library.h"
#include "common/base_calls.h"
#include "common/storage_persistence.h"
#include "testing/persisted_bytes.h"
#include "testing/test_env.h"

namespace {

// Create-or-replace for writing, used for the docfile and for every storage made here.
constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
// Read access for the storages opened back, each asked for exclusive sharing.
constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;

// A collection with a top-level value and a nested Display/Analysis child, so that the round trip
// covers values and children at two levels.
ComPtr<ICollection> Settings() {
  auto c = base_calls::Create<ICollection>(base::kClsidCollection);
  base_calls::Put(c.get(), "SessionPath", Variant("/ratings/site/rating.tqdata"));
  // Child creates each level when it is missing.
  auto analysis = base_calls::Child(base_calls::Child(c.get(), "Display").get(), "Analysis");
  base_calls::Put(analysis.get(), "ShowStage", Variant(true));
  base_calls::Put(analysis.get(), "Decimals", Variant(LONG{3}));
  return c;
}

// A session with a raw table of a few thousand rows of stage and velocity.
ComPtr<IDataSession> Session() {
  constexpr int kRows = 3000;
  std::vector<double> number(kRows), stage(kRows), velocity(kRows);
  for (int r = 0; r < kRows; ++r) {
    number[r] = r + 1;
    stage[r] = 1.5 + 0.001 * r;
    // The sine gives negative and fractional values, so the round trip is checked on more than
    // whole numbers.
    velocity[r] = 0.2 * std::sin(r);
  }
  // The LONG column SampleNumber is the table's key; the other columns are stored in m and m/s,
  // and their values are taken as given because no values_unit is set.
  auto table = base_calls::TableFromColumns({{{"SampleNumber", "", "LONG"}, number},
                                             {{"Stage", "m"}, stage},
                                             {{"MeanVelocity", "m/s"}, velocity}});
  // Created as IDataSession2 for AddRaw; the info collection gets a file name so that it is saved
  // too.
  auto session = base_calls::Create<IDataSession2>(base::kClsidDataSession);
  EXPECT_EQ(session->AddRaw(table.get()), S_OK);
  ComPtr<ICollection> info;
  session->get_Info(info.put());
  base_calls::Put(info.get(), "FileName", Variant("00001.csv"));
  return ComPtr<IDataSession>(session.get());
}

using testenv::StreamBytes;

// Creates a named child storage; a failing call is recorded, but the test goes on.
ComPtr<IStorage> Create(IStorage* parent, const std::string& name) {
  ComPtr<IStorage> s;
  EXPECT_EQ(parent->CreateStorage(name, kCreate, s.put()), S_OK) << name;
  return s;
}

ComPtr<IStorage> Open(IStorage* parent, const std::string& name) {
  ComPtr<IStorage> s;
  EXPECT_EQ(parent->OpenStorage(name, kRead, s.put()), S_OK) << name;
  return s;
}

// Writes two collections and a session at different depths of a docfile, reads each back and
// compares their saved bytes, then lists the file with an independent reader.
TEST(RatingTree, CollectionsAndSessionReadBackIdentical) {
  const std::string path = testenv::WorkDir() + "/rating.tqdata";
  auto settings = Settings();
  auto flow_settings = Settings();
  auto session = Session();
  {
    // root is declared first in the scope, so it is released last, after every child, and the file
    // is complete before it is reopened.
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(path, kCreate, root.put()), S_OK);
    ASSERT_EQ(SaveObjectToStorage(settings.get(), root.get(), "Settings"), S_OK);
    auto flow = Create(root.get(), "FlowData");
    ASSERT_EQ(SaveObjectToStorage(flow_settings.get(), flow.get(), "Settings"), S_OK);
    auto pages = Create(root.get(), "DataPages");
    auto source =
        Create(Create(Create(pages.get(), "Stage-Area").get(), "SourceData").get(), "00001.csv");
    // An empty storage that still has to appear in the listing.
    Create(pages.get(), "ContinuousQ");
    ASSERT_EQ(SaveObjectToStorage(session.get(), source.get(), "DataSession"), S_OK);
  }  // released: the file is written

  ComPtr<IStorage> root;
  // Opened for reading with writers denied; the children are then opened with kRead.
  ASSERT_EQ(StgOpenStorage(path, STGM_READ | STGM_SHARE_DENY_WRITE, root.put()), S_OK);
  // Each object is rebuilt from its class id and compared by its saved bytes, not member by
  // member.
  auto settings_back = LoadObjectFromStorage(root.get(), "Settings").As<ICollection>();
  ASSERT_TRUE(settings_back);
  EXPECT_EQ(StreamBytes(settings_back.get()), StreamBytes(settings.get()));
  auto flow = Open(root.get(), "FlowData");
  auto flow_back = LoadObjectFromStorage(flow.get(), "Settings").As<ICollection>();
  ASSERT_TRUE(flow_back);
  EXPECT_EQ(StreamBytes(flow_back.get()), StreamBytes(flow_settings.get()));
  auto pages = Open(root.get(), "DataPages");
  auto source = Open(Open(Open(pages.get(), "Stage-Area").get(), "SourceData").get(), "00001.csv");
  auto session_back = LoadObjectFromStorage(source.get(), "DataSession").As<IDataSession>();
  ASSERT_TRUE(session_back);
  EXPECT_EQ(StreamBytes(session_back.get()), StreamBytes(session.get()));
  // The raw table added in Session comes back as one raw table.
  LONG raw = 0;
  session_back->get_RawCount(&raw);
  EXPECT_EQ(raw, 1);
  // Released so that the file is closed before the script reads it.
  root = nullptr;

  // An independent reader sees the same elements, each stored object's stream starting
  // with its class id.
  if (std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0)
    GTEST_SKIP() << "/usr/bin/python3 lacks olefile";
  // Lists every element path in sorted order, and for each stream its first 16 bytes read as a
  // little-endian GUID and uppercased.
  const std::string script = testenv::WriteFile("list.py", R"(
import sys, uuid, olefile
ole = olefile.OleFileIO(sys.argv[1])
for p in sorted(ole.listdir(streams=True, storages=True)):
    if ole.get_type(p) == olefile.STGTY_STREAM:
        print("/".join(p), str(uuid.UUID(bytes_le=ole.openstream(p).read(16))).upper())
    else:
        print("/".join(p))
)");
  const std::string out = testenv::Root() + "/list.txt";
  // Paths are single-quoted for the shell.
  ASSERT_EQ(
      std::system(("/usr/bin/python3 '" + script + "' '" + path + "' > '" + out + "'").c_str()), 0);
  std::vector<std::string> got;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) got.push_back(line);
  // Drops the first and last characters of GuidToString's text to match the bare form that the
  // script prints.
  const auto id = [](const CLSID& c) {
    const std::string s = GuidToString(c);
    return s.substr(1, s.size() - 2);
  };
  // Only streams carry a class id, so both collections and the session were written as streams
  // rather than sub-storages.
  const std::vector<std::string> want = {
      "DataPages",
      "DataPages/ContinuousQ",
      "DataPages/Stage-Area",
      "DataPages/Stage-Area/SourceData",
      "DataPages/Stage-Area/SourceData/00001.csv",
      "DataPages/Stage-Area/SourceData/00001.csv/DataSession " + id(base::kClsidDataSession),
      "FlowData",
      "FlowData/Settings " + id(base::kClsidCollection),
      "Settings " + id(base::kClsidCollection),
  };
  EXPECT_EQ(got, want);
}

}  // namespace
