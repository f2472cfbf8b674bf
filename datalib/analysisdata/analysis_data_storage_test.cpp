// Save and Load: a page's sources in a compound file as "SourceData"/<name>/"DataSession".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

#include "analysisdata/analysis_data_test_util.h"
#include "common/storage_persistence.h"
#include "storage/storage.h"
#include "testing/persisted_bytes.h"
#include "testing/test_env.h"

namespace tessaronlib {
namespace {

using namespace testing;
using testenv::StreamBytes;

constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;

// A source as an import leaves it, processed: raw and working tables with invalid values,
// the information items and a "Processing" rule.
ComPtr<IDataSession> ImportedSession(double first_time, const std::string& file) {
  auto raw = Table({{"Time", "", "VariantDate", {first_time, first_time + 0.5, first_time + 1}},
                    {"Stage", "m", "DOUBLE", {1.0, 2.0, 3.0}, {1, 0, 1}},
                    {"VelocityX", "m/s", "DOUBLE", {0.1, 0.2, 0.3}}});
  auto session = Session(nullptr, raw.get());
  auto info = InfoOf(session.get());
  Put(info.get(), "Caption", Variant(file));
  Put(info.get(), "FileName", Variant(file));
  Put(info.get(), "UseData", Variant(true));
  Put(Child(info.get(), "TessaronInformation").get(), "SerialNumber", Variant("SN-42"));
  auto greater = Child(
      Child(Child(Child(info.get(), "Processing").get(), "ScreenValue").get(), "VelocityX").get(),
      "GreaterThan");
  Put(greater.get(), "Threshold", Variant(0.25));
  return session;
}

ComPtr<IAnalysisData> PageOfThree() {
  auto page = NewPage();
  const std::pair<const char*, double> sources[] = {
      {"00000", 40000.0}, {"00001", 39990.0}, {"00002", 40010.0}};
  LONG i = 0;
  for (const auto& [name, time] : sources) {
    auto session = ImportedSession(time, std::string(name) + ".csv");
    EXPECT_EQ(page->AddSource(name, AsDispatch(session.get()).get()), S_OK);
    EXPECT_EQ(page->ProcessSourceData(i++), S_OK);
  }
  // The session's column settings, handed to the page once it has its tables.
  auto settings = SettingsOf(page.get());
  for (const char* column : {"Time", "Stage", "VelocityX"}) Child(settings.get(), column);
  EXPECT_EQ(page->put_Settings(AsDispatch(settings.get()).get()), S_OK);
  return page;
}

// Each source's name with the bytes its session saves.
std::map<std::string, std::string> Contents(IAnalysisData* page) {
  std::map<std::string, std::string> contents;
  const auto names = SourceNames(page);
  for (LONG i = 0; i < static_cast<LONG>(names.size()); ++i) {
    contents[names[i]] = StreamBytes(SourceSession(page, i).get());
  }
  return contents;
}

bool Save(IAnalysisData* page, IStorage* storage) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(page->Save(storage, &ok), S_OK);
  return ok != VARIANT_FALSE;
}

bool Load(IAnalysisData* page, IStorage* storage) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(page->Load(storage, &ok), S_OK);
  return ok != VARIANT_FALSE;
}

ComPtr<IStorage> MemoryStorage() {
  ComPtr<IStorage> s;
  EXPECT_EQ(CreateMemoryStorage(s.put()), S_OK);
  return s;
}

ComPtr<IStorage> SubStorage(IStorage* parent, const std::string& name) {
  ComPtr<IStorage> s;
  EXPECT_EQ(parent->CreateStorage(name, kCreate, s.put()), S_OK) << name;
  return s;
}

std::vector<std::string> RunPython(const std::string& script, const std::string& path) {
  const std::string file = testenv::WriteFile("list.py", script);
  const std::string out = testenv::Root() + "/list.txt";
  EXPECT_EQ(std::system(("/usr/bin/python3 '" + file + "' '" + path + "' > '" + out + "'").c_str()),
            0);
  std::vector<std::string> lines;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AnalysisDataStorageTest, APageOfThreeSourcesReadsBackEqual) {
  auto page = PageOfThree();
  const auto before = Contents(page.get());
  const std::string path = testenv::WorkDir() + "/page.tqdata";
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(path, kCreate, root.put()), S_OK);
    ASSERT_TRUE(Save(page.get(), root.get()));
    ASSERT_EQ(root->Commit(), S_OK);
  }

  auto loaded = NewPage();
  AddSource(loaded.get(), "left over", Table({{"Stage", "m", "DOUBLE", {1.0}}}).get(), 0);
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgOpenStorage(path, STGM_READ | STGM_SHARE_DENY_WRITE, root.put()), S_OK);
    ASSERT_TRUE(Load(loaded.get(), root.get()));
  }
  // The session hands a loaded page its column settings again.
  ASSERT_EQ(loaded->put_Settings(AsDispatch(SettingsOf(loaded.get()).get()).get()), S_OK);
  EXPECT_TRUE(Contents(loaded.get()) == before);
  // Loaded sessions are live sources: they merge, and their working tables got the
  // page's column settings.
  VARIANT_BOOL merged = VARIANT_FALSE;
  ASSERT_EQ(loaded->MergeData(&merged), S_OK);
  EXPECT_EQ(SourceNames(loaded.get()), (std::vector<std::string>{"00001", "00000", "00002"}));
  EXPECT_EQ(RowCount(TableAt(ResultsOf(loaded.get()).get(), 0).get()), 9);
  EXPECT_TRUE(FindChild(SettingsOf(loaded.get()).get(), "VelocityX"));

  // An independent reader sees the layout: each session a stream of its class id followed
  // by the session's own bytes.
  if (std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0)
    GTEST_SKIP() << "/usr/bin/python3 lacks olefile";
  const auto got = RunPython(R"(
import sys, uuid, olefile
ole = olefile.OleFileIO(sys.argv[1])
for p in sorted(ole.listdir(streams=True, storages=True)):
    if ole.get_type(p) == olefile.STGTY_STREAM:
        data = ole.openstream(p).read()
        print("/".join(p), str(uuid.UUID(bytes_le=data[:16])).upper(), len(data) - 16)
    else:
        print("/".join(p))
)",
                             path);
  const std::string clsid = GuidToString(base::kClsidDataSession).substr(1, 36);
  std::vector<std::string> want = {"SourceData"};
  for (const auto& [name, bytes] : before) {
    want.push_back("SourceData/" + name);
    want.push_back("SourceData/" + name + "/DataSession " + clsid + " " +
                   std::to_string(bytes.size()));
  }
  EXPECT_EQ(got, want);
}

TEST(AnalysisDataStorageTest, AnEmptyPage) {
  auto storage = MemoryStorage();
  auto page = NewPage();
  EXPECT_TRUE(Save(page.get(), storage.get()));
  ComPtr<IStorage> source_data;
  ASSERT_EQ(storage->OpenStorage("SourceData", kRead, source_data.put()), S_OK);
  std::vector<STATSTG> elements;
  source_data->EnumElements(&elements);
  EXPECT_TRUE(elements.empty());
  source_data = nullptr;
  auto loaded = NewPage();
  EXPECT_TRUE(Load(loaded.get(), storage.get()));
  EXPECT_TRUE(SourceNames(loaded.get()).empty());
  // Without "SourceData" the load answers FALSE and leaves the page empty.
  AddSource(loaded.get(), "s", Table({{"Stage", "m", "DOUBLE", {1.0}}}).get(), 0);
  EXPECT_FALSE(Load(loaded.get(), MemoryStorage().get()));
  EXPECT_TRUE(SourceNames(loaded.get()).empty());
}

TEST(AnalysisDataStorageTest, SaveWritesEverySourceItCanAndSaysWhenOneIsLost) {
  auto page = NewPage();
  for (const char* name : {"first", "bad:name", "a name longer than thirty-one chars", "last"}) {
    auto session = ImportedSession(40000.0, name);
    ASSERT_EQ(page->AddSource(name, AsDispatch(session.get()).get()), S_OK);
  }
  auto storage = MemoryStorage();
  EXPECT_FALSE(Save(page.get(), storage.get()));
  auto loaded = NewPage();
  EXPECT_TRUE(Load(loaded.get(), storage.get()));
  auto names = SourceNames(loaded.get());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"first", "last"}));

  // Names equal ignoring case: the storage keeps the last, and the save says so. A second
  // save replaces the whole "SourceData".
  auto twins = NewPage();
  for (const char* name : {"Site", "site"}) {
    ASSERT_EQ(twins->AddSource(name, AsDispatch(ImportedSession(1.0, name).get()).get()), S_OK);
  }
  EXPECT_FALSE(Save(twins.get(), storage.get()));
  EXPECT_TRUE(Load(loaded.get(), storage.get()));
  EXPECT_EQ(SourceNames(loaded.get()), (std::vector<std::string>{"site"}));
}

TEST(AnalysisDataStorageTest, LoadPassesOverElementsThatCannotBeCreatedBack) {
  auto storage = MemoryStorage();
  auto source_data = SubStorage(storage.get(), "SourceData");
  auto good = ImportedSession(1.0, "good");
  Put(InfoOf(good.get()).get(), "Group", Variant(LONG{4}));
  ASSERT_EQ(
      SaveObjectToStorage(good.get(), SubStorage(source_data.get(), "good").get(), "DataSession"),
      S_OK);
  SubStorage(source_data.get(), "no session");
  {  // a class id nothing is registered for
    ComPtr<IStream> stm;
    SubStorage(source_data.get(), "unknown class")->CreateStream("DataSession", kCreate, stm.put());
    WriteClassStm(stm.get(), MakeGuid("{01234567-89AB-CDEF-0123-456789ABCDEF}"));
  }
  // A class the system does not store pages with, and an allowed one that is no session.
  ASSERT_EQ(SaveObjectToStorage(Table({{"Stage", "m", "DOUBLE", {1.0}}}).get(),
                                SubStorage(source_data.get(), "a table").get(), "DataSession"),
            S_OK);
  ASSERT_EQ(SaveObjectToStorage(Create<ICollection>(base::kClsidCollection).get(),
                                SubStorage(source_data.get(), "a collection").get(), "DataSession"),
            S_OK);
  {  // a stream beside the sources is no source and no loss
    ComPtr<IStream> stm;
    source_data->CreateStream("notes", kCreate, stm.put());
  }
  source_data = nullptr;

  auto page = NewPage();
  EXPECT_FALSE(Load(page.get(), storage.get()));
  EXPECT_EQ(SourceNames(page.get()), (std::vector<std::string>{"good"}));
  EXPECT_TRUE(StreamBytes(SourceSession(page.get(), 0).get()) == StreamBytes(good.get()));
}

}  // namespace
}  // namespace tessaronlib
