// Rating files beyond the ordinary: stored parts the program cannot read, which every save
// writes back byte for byte, and a rating of 20,000 measurement sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/storage_persistence.h"
#include "session/session.h"
#include "session/session_names.h"
#include "session/session_test_util.h"
#include "storage/storage.h"
#include "testing/persisted_bytes.h"
#include "testing/test_env.h"

namespace tessaron {
namespace {

using namespace testing;

constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
// A class no rating stores.
constexpr CLSID kForeign = MakeGuid("{6B1D0E52-93A4-4F0C-8E2B-7C5D4A3F2E19}");

// The element at `place` + `name` of the file, as testenv::DumpStorage shows it with the element
// itself first; empty when the file has no such element.
std::vector<std::string> ElementOf(const std::string& file, const std::vector<std::string>& place,
                                   const std::string& name) {
  ComPtr<IStorage> root;
  EXPECT_EQ(StgOpenStorage(file, STGM_READ | STGM_SHARE_DENY_WRITE, root.put()), S_OK);
  ComPtr<IStorage> parent = root ? testenv::StorageAt(root.get(), place, kRead) : nullptr;
  if (!parent) return {};
  ComPtr<IStorage> copy;
  EXPECT_EQ(CreateMemoryStorage(copy.put()), S_OK);
  if (CopyElement(parent.get(), name, copy.get()) != S_OK) return {};
  std::vector<std::string> dump;
  testenv::DumpStorage(copy.get(), "", &dump);
  return dump;
}

// Puts a class id no rating stores at the start of the stream `name` at `place` of the file.
void SpoilClassId(const std::string& file, const std::vector<std::string>& place,
                  const std::string& name) {
  ComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(file, kWrite, root.put()), S_OK);
  ComPtr<IStorage> parent = testenv::StorageAt(root.get(), place, kWrite);
  ASSERT_TRUE(parent);
  ComPtr<IStream> stream;
  ASSERT_EQ(parent->OpenStream(name, kWrite, stream.put()), S_OK);
  ASSERT_EQ(WriteClassStm(stream.get(), kForeign), S_OK);
  ASSERT_EQ(root->Commit(), S_OK);
}

// One measurement row at `day`.
ComPtr<ISampleTable> Measurement(double day) {
  return Table({{"Time", "", "VariantDate", {day}},
                {"Duration", "s", "DOUBLE", {600.0}},
                {"TotalDischarge", "m^3/s", "DOUBLE", {3.5 + day - 40000.0}}});
}

struct KeptPartsTest : SessionFixture {
  KeptPartsTest() { std::filesystem::create_directories(folder); }

  std::string folder =
      testenv::WorkDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string path = folder + "/rating.tqdata";
};

TEST_F(KeptPartsTest, PartsThatCannotBeReadAreWrittenBackByteForByte) {
  const struct {
    const char* what;
    std::vector<std::string> place;  // of the kept element
    std::string name;
    std::string stream;  // the stream inside it, or the element itself, that is spoilt
  } cases[] = {
      {"a measurement source",
       {"DataPages", "InstantaneousQ", "SourceData"},
       "00001",
       "DataSession"},
      {"FlowData's settings", {"FlowData"}, "Settings", ""},
      {"the session settings", {}, "Settings", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      CSession& writer = NewSession();
      for (int m = 0; m < 3; ++m) {
        ASSERT_TRUE(writer.AddSourceData("InstantaneousQ", "m.csv", Measurement(40000.5 + m).get(),
                                         nullptr));
      }
      writer.GetFlowData()->put_GeometryType(1);
      writer.GetFlowData()->put_TrapezoidTop(5.0);
      Put(Child(writer.GetSettings().get(), "DisplayInformation").get(), "Name", Variant("Weir"));
      ASSERT_TRUE(writer.Save(path));
      list.RemoveSession(&writer);
    }
    std::vector<std::string> spoilt_place = c.place;
    if (!c.stream.empty()) spoilt_place.push_back(c.name);
    SpoilClassId(path, spoilt_place, c.stream.empty() ? c.name : c.stream);
    const std::vector<std::string> stored = ElementOf(path, c.place, c.name);
    ASSERT_FALSE(stored.empty());
    std::string part;
    for (const std::string& step : c.place) part += step + "/";
    part += c.name;

    CSession& session = NewSession();
    ASSERT_TRUE(session.Open(path, true));
    EXPECT_EQ(session.GetUnreadParts(), std::vector<std::string>{part});
    // An edit of another part, and a save: the unread part is there as it was stored.
    ASSERT_TRUE(
        session.AddSourceData("InstantaneousQ", "m.csv", Measurement(40010.5).get(), nullptr));
    ASSERT_TRUE(session.Save(""));
    EXPECT_EQ(ElementOf(path, c.place, c.name), stored);
    // A new source never takes the name of one kept unread.
    const std::vector<std::string> names = SourceNames(session.GetPage("InstantaneousQ").get());
    EXPECT_EQ(names.back(), "00003");
    list.RemoveSession(&session);

    // And again at the next open and save.
    CSession& next = NewSession();
    ASSERT_TRUE(next.Open(path, true));
    EXPECT_EQ(next.GetUnreadParts(), std::vector<std::string>{part});
    ASSERT_TRUE(next.Save(""));
    EXPECT_EQ(ElementOf(path, c.place, c.name), stored);
    list.RemoveSession(&next);
  }
}

// An edit of the object whose stored part was kept replaces that part once the guard's yes
// let it go; the parts of the other objects stay kept.
TEST_F(KeptPartsTest, AReplacedPartIsNoLongerKeptAndTheEditIsSaved) {
  using Part = CSession::EditedPart;
  const Part settings{Part::kSettings, {}}, flow_data{Part::kFlowData, {}},
      measurements{Part::kPage, "instantaneousq"};
  const struct {
    const char* what;
    std::vector<std::string> spoilt;  // the stream made unreadable
    std::string kept;                 // as GetUnreadParts writes it
    Part part;
  } cases[] = {
      {"the session settings", {"Settings"}, "Settings", settings},
      {"FlowData's settings", {"FlowData", "Settings"}, "FlowData/Settings", flow_data},
      {"a measurement source",
       {"DataPages", "InstantaneousQ", "SourceData", "00001", "DataSession"},
       "DataPages/InstantaneousQ/SourceData/00001",
       measurements},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      CSession& writer = NewSession();
      for (int m = 0; m < 2; ++m) {
        ASSERT_TRUE(writer.AddSourceData("InstantaneousQ", "m.csv", Measurement(40000.5 + m).get(),
                                         nullptr));
      }
      ASSERT_TRUE(writer.Save(path));
      EXPECT_FALSE(writer.GuardsEdits());  // a sound rating: no edit is looked at
      list.RemoveSession(&writer);
    }
    const std::vector<std::string> place(c.spoilt.begin(), c.spoilt.end() - 1);
    SpoilClassId(path, place, c.spoilt.back());

    CSession& session = NewSession();
    ASSERT_TRUE(session.Open(path, true));
    EXPECT_TRUE(session.GuardsEdits());
    for (const Part& other :
         {settings, flow_data, measurements, Part{Part::kPage, "ContinuousQ"}}) {
      const bool same = other.kind == c.part.kind && other.page == c.part.page;
      EXPECT_EQ(session.UnreadPartsOf(other),
                same ? std::vector<std::string>{c.kept} : std::vector<std::string>{});
    }
    session.ReplaceUnreadParts(c.part);
    EXPECT_TRUE(session.GetUnreadParts().empty());
    EXPECT_FALSE(session.GuardsEdits());
    // The edits, saved: the report stage, the channel, and a page without its unread source.
    ASSERT_TRUE(session.SetReportUserStage(2.5, "m"));
    ASSERT_EQ(session.GetFlowData()->put_TrapezoidTop(7.0), S_OK);
    ASSERT_EQ(session.DeleteSource("InstantaneousQ", 0), 1);
    ASSERT_TRUE(session.Save(""));
    list.RemoveSession(&session);

    CSession& next = NewSession();
    ASSERT_TRUE(next.Open(path, true));
    EXPECT_TRUE(next.GetUnreadParts().empty());
    EXPECT_DOUBLE_EQ(next.GetReportUserStage("m"), 2.5);
    double top = 0.0;
    ASSERT_EQ(next.GetFlowData()->get_TrapezoidTop(&top), S_OK);
    EXPECT_DOUBLE_EQ(top, 7.0);
    EXPECT_EQ(SourceNames(next.GetPage("InstantaneousQ").get()).size(),
              c.part.kind == Part::kPage ? 0u : 1u);
    list.RemoveSession(&next);
  }
}

// 20,000 measurement sources hold 40,000 elements in the file, 20,000 of them in one storage.
TEST_F(KeptPartsTest, TwentyThousandMeasurementSourcesSaveAndOpenAgain) {
  constexpr int kSources = 20000;
  {
    // Written as a save writes them, source by source (an import through the session files
    // every row among all the others, which takes long for so many).
    ASSERT_TRUE(NewSession().Save(path));
    ComPtr<IStorage> root;
    ASSERT_EQ(StgOpenStorage(path, kWrite | STGM_TRANSACTED, root.put()), S_OK);
    ComPtr<IStorage> page = testenv::StorageAt(root.get(), {"DataPages", "InstantaneousQ"}, kWrite);
    ASSERT_TRUE(page);
    ComPtr<IStorage> sources;
    ASSERT_EQ(page->CreateStorage("SourceData", kCreate, sources.put()), S_OK);
    for (int m = 0; m < kSources; ++m) {
      const ComPtr<ISampleTable> row = Measurement(40000.5 + m);
      const ComPtr<IDataSession> source = tessaronlib::testing::Session(row.get(), row.get());
      Put(tessaronlib::testing::InfoOf(source.get()).get(), "Group", Variant(LONG{m + 1}));
      ComPtr<IStorage> element;
      ASSERT_EQ(sources->CreateStorage(ZeroPadded(m, 5), kCreate, element.put()), S_OK);
      ASSERT_EQ(SaveObjectToStorage(source.get(), element.get(), "DataSession"), S_OK);
    }
    ASSERT_EQ(root->Commit(), S_OK);
  }
  CSession& session = NewSession();
  ASSERT_TRUE(session.Open(path, true));
  EXPECT_TRUE(session.GetUnreadParts().empty());
  EXPECT_EQ(SourceNames(session.GetPage("InstantaneousQ").get()).size(), std::size_t{kSources});
  ASSERT_TRUE(session.AddSourceData("InstantaneousQ", "last.csv",
                                    Measurement(40000.5 + kSources).get(), nullptr));
  ASSERT_TRUE(session.Save(""));
  list.RemoveSession(&session);

  CSession& back = NewSession();
  ASSERT_TRUE(back.Open(path, true));
  const std::vector<std::string> names = SourceNames(back.GetPage("InstantaneousQ").get());
  ASSERT_EQ(names.size(), std::size_t{kSources + 1});
  EXPECT_EQ(names.front(), "00000");
  EXPECT_EQ(names.back(), "20000");
}

}  // namespace
}  // namespace tessaron
