#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "com/error_info.h"
#include "data_model/data_model_test_util.h"

namespace {

// Where the tables of a stored session end: before the shared-column flags when it has them.
std::size_t TablesEnd(const std::string& bytes) {
  if (bytes.size() < 8 || bytes.compare(bytes.size() - 4, 4, "TSSH") != 0) return bytes.size();
  std::uint32_t size = 0;
  std::memcpy(&size, bytes.data() + bytes.size() - 8, 4);
  return bytes.size() - size;
}

using namespace testenv;

ComPtr<ISampleTable> Table(IDataSession* session, const Variant& key) {
  ComPtr<ISampleTable> t;
  session->get_Item(key, t.put());
  return t;
}

LONG Count(IDataSession* session) {
  LONG n = -1;
  session->get_Count(&n);
  return n;
}

class DataSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = Make<IDataSession2>(base::kClsidDataSession);
    ASSERT_TRUE(session_);
  }
  ComPtr<IDataSession2> session_;
};

TEST_F(DataSessionTest, TablesAreFoundByIndexOrNameAndMissingOnesAreNull) {
  auto a = MakeTable({{"Stage", "m"}}, 1);
  auto b = MakeTable({{"Stage", "m"}}, 2);
  a->put_Name("LinearRegression");
  b->put_Name("StageVelocityRegression");
  ASSERT_EQ(session_->Add(a.get()), S_OK);
  ASSERT_EQ(session_->Add(b.get()), S_OK);
  EXPECT_EQ(session_->Add(nullptr), E_INVALIDARG);
  EXPECT_EQ(Table(session_.get(), Variant(1)).get(), b.get());
  EXPECT_EQ(Table(session_.get(), Variant("stagevelocityregression")).get(), b.get());
  EXPECT_FALSE(Table(session_.get(), Variant(2)));
  EXPECT_FALSE(Table(session_.get(), Variant(-1)));
  EXPECT_FALSE(Table(session_.get(), Variant("Other")));
  ComPtr<ISampleTable> raw;
  EXPECT_EQ(session_->get_RawItem(0, raw.put()), S_FALSE);
  EXPECT_FALSE(raw);
}

TEST_F(DataSessionTest, EmptyingRemovesTableZeroPerTableThenClears) {
  for (int i = 0; i < 3; ++i) session_->Add(MakeTable({}, i).get());
  session_->AddRaw(MakeTable({}, 1).get());
  ComPtr<ICollection> info;
  session_->get_Info(info.put());
  info->put_Item(Variant("UseData"), Variant::FromVariantBool(VARIANT_TRUE));

  const LONG n = Count(session_.get());
  ASSERT_EQ(n, 3);
  for (LONG i = 0; i < n; ++i) ASSERT_EQ(session_->Remove(0), S_OK);
  EXPECT_EQ(session_->Remove(0), S_FALSE);
  ASSERT_EQ(session_->Clear(), S_OK);

  EXPECT_EQ(Count(session_.get()), 0);
  LONG raw = -1;
  session_->get_RawCount(&raw);
  EXPECT_EQ(raw, 0);
  ComPtr<ICollection> fresh;
  session_->get_Info(fresh.put());
  LONG items = -1;
  fresh->get_Count(&items);
  EXPECT_EQ(items, 0);
  // A collection held elsewhere is left as it was.
  info->get_Count(&items);
  EXPECT_EQ(items, 1);
}

TEST_F(DataSessionTest, InformationIsHeldItself) {
  auto info = Make<ICollection>(base::kClsidCollection);
  ASSERT_EQ(session_->putref_Info(info.get()), S_OK);
  ComPtr<ICollection> got;
  session_->get_Info(got.put());
  EXPECT_EQ(got.get(), info.get());
}

TEST_F(DataSessionTest, SourceProcessorRebuildsWorkingTableZeroFromTheRawTable) {
  auto processor = Make<ISourceProcessor>(base::kClsidSourceProcessor);
  EXPECT_EQ(processor->Process(session_.get()), E_INVALIDARG);
  EXPECT_EQ(Count(session_.get()), 0);

  auto raw = MakeTable({{"Stage", "m"}, {"MeanVelocity", "m/s"}}, 3);
  auto stage = Column(raw.get(), "Stage");
  for (LONG r = 0; r < 3; ++r) stage->put_Value(r, Variant(1.0 + r));
  stage->put_Valid(1, VARIANT_FALSE);
  session_->AddRaw(raw.get());
  auto other = MakeTable({}, 1);
  session_->Add(MakeTable({}, 7).get());
  session_->Add(other.get());

  ASSERT_EQ(processor->Process(session_.get()), S_OK);
  ASSERT_EQ(Count(session_.get()), 2);
  auto working = Table(session_.get(), Variant(0));
  ASSERT_TRUE(working);
  EXPECT_NE(working.get(), raw.get());
  EXPECT_EQ(testenv::StreamBytes(working.get()), testenv::StreamBytes(raw.get()));
  EXPECT_EQ(Table(session_.get(), Variant(1)).get(), other.get());

  // Transforming the working table leaves the raw values alone.
  Column(working.get(), "Stage")->put_Value(0, Variant(50.0));
  EXPECT_EQ(ValueIn(stage.get(), 0), 1.0);
  // Processing again starts over from the raw table.
  ASSERT_EQ(processor->Process(session_.get()), S_OK);
  EXPECT_EQ(ValueIn(Column(Table(session_.get(), Variant(0)).get(), "Stage").get(), 0), 1.0);
  EXPECT_FALSE(Valid(Column(Table(session_.get(), Variant(0)).get(), "Stage").get(), 1));
}

// A session as the pages keep one: a raw table of a few thousand rows, its working table with
// display settings, and an information collection with nested children.
ComPtr<IDataSession2> FilledSession() {
  auto session = Make<IDataSession2>(base::kClsidDataSession);
  const LONG rows = 4321;
  auto raw = MakeTable({{"Stage", "m"}, {"MeanVelocity", "m/s"}, {"TotalDischarge", "cms"}}, rows);
  auto stage = Column(raw.get(), "Stage");
  auto velocity = Column(raw.get(), "MeanVelocity");
  auto time = Column(raw.get(), "Time");
  auto number = Column(raw.get(), "SampleNumber");
  for (LONG r = 0; r < rows; ++r) {
    number->put_Value(r, Variant(r + 1));
    time->put_Value(r, Variant::Date(44000.0 + r / 96.0));
    stage->put_Value(r, Variant(1.0 + 0.001 * r));
    velocity->put_Value(r, Variant(0.1 * std::sin(r)));
    if (r % 17 == 0) velocity->put_Valid(r, VARIANT_FALSE);
  }
  raw->put_Name("Samples");
  session->AddRaw(raw.get());
  Make<ISourceProcessor>(base::kClsidSourceProcessor)->Process(session.get());
  auto working = Table(session.get(), Variant(0));
  ComPtr<IColumnFormat> format;
  Column(working.get(), "Stage")->get_Format(format.put());
  format->put_DisplayUnitName("ft");
  format->put_Decimals(2);

  ComPtr<ICollection> info, tessaron, parameters;
  session->get_Info(info.put());
  info->put_Item(Variant("FileName"), Variant("00001.csv"));
  info->put_Item(Variant("Group"), Variant(3));
  info->put_Item(Variant("UseData"), Variant::FromVariantBool(VARIANT_TRUE));
  info->GetOrAddChild("TessaronInformation", tessaron.put());
  tessaron->GetOrAddChild("Parameters", parameters.put());
  parameters->put_Item(Variant("SystemElevation"), Variant(101.25));
  parameters->put_Item(Variant(""), Variant("unnamed"));
  return session;
}

TEST(DataSessionStorageTest, SessionSavedToACompoundFileReadsBackIdentical) {
  auto session = FilledSession();
  const std::string before = testenv::StreamBytes(session.get());
  const std::string path = (std::filesystem::current_path() / "rating.tqdata").string();
  {
    ComPtr<IStorage> root, page;
    ASSERT_EQ(
        StgCreateDocfile(path, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, root.put()),
        S_OK);
    ASSERT_EQ(root->CreateStorage("SourceData", 0x1011, page.put()), S_OK);
    ComPtr<IStream> stm;
    ASSERT_EQ(page->CreateStream("DataSession", 0x1011, stm.put()), S_OK);
    CLSID clsid;
    QueryAs<IPersist>(session.get())->GetClassID(&clsid);
    ASSERT_EQ(WriteClassStm(stm.get(), clsid), S_OK);
    ASSERT_EQ(QueryAs<IPersistStream>(session.get())->Save(stm.get(), true), S_OK);
    ASSERT_EQ(root->Commit(), S_OK);
  }
  ComPtr<IStorage> root, page;
  ASSERT_EQ(StgOpenStorage(path, STGM_READ | STGM_SHARE_EXCLUSIVE, root.put()), S_OK);
  ASSERT_EQ(root->OpenStorage("SourceData", 0x10, page.put()), S_OK);
  ComPtr<IStream> stm;
  ASSERT_EQ(page->OpenStream("DataSession", 0x10, stm.put()), S_OK);
  CLSID clsid;
  ASSERT_EQ(ReadClassStm(stm.get(), &clsid), S_OK);
  EXPECT_EQ(clsid, base::kClsidDataSession);
  auto loaded = CreateComObject<IDataSession>(clsid);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(QueryAs<IPersistStream>(loaded.get())->Load(stm.get()), S_OK);

  EXPECT_EQ(testenv::StreamBytes(loaded.get()), before);
  // Spot checks through the interfaces, beside the byte comparison.
  auto working = Table(loaded.get(), Variant(0));
  ASSERT_TRUE(working);
  LONG rows = 0;
  working->get_Count(&rows);
  EXPECT_EQ(rows, 4321);
  auto velocity = Column(working.get(), "MeanVelocity");
  EXPECT_EQ(ValueIn(velocity.get(), 4000), 0.1 * std::sin(4000));
  EXPECT_FALSE(Valid(velocity.get(), 17));
  EXPECT_TRUE(Valid(velocity.get(), 18));
  EXPECT_EQ(DisplayUnitName(Column(working.get(), "Stage").get()), "ft");
  ComPtr<ICollection> info, tessaron, parameters;
  loaded->get_Info(info.put());
  info->get_Child(Variant("TessaronInformation"), tessaron.put());
  ASSERT_TRUE(tessaron);
  tessaron->get_Child(Variant("Parameters"), parameters.put());
  ASSERT_TRUE(parameters);
  Variant elevation;
  parameters->get_Item(Variant("SystemElevation"), &elevation);
  EXPECT_EQ(elevation.dblVal(), 101.25);
}

// The stored form byte for byte, as docs/formats.md lays it out: files written before keep
// loading, and files written now load in older versions.
TEST(DataSessionStorageTest, StoredBytesFollowTheDocumentedLayout) {
  auto structure = Make<ISampleStructure>(base::kClsidSampleStructure);
  ASSERT_EQ(structure->AddColumn("Stage", "m"), S_OK);
  auto table = Make<ISampleTable>(base::kClsidSampleTable);
  ASSERT_EQ(table->SetStructure(structure.get(), "Levels"), S_OK);
  ASSERT_EQ(table->put_Name("Gauge"), S_OK);
  double rows[] = {1.5, -2.25};
  ASSERT_EQ(table->AddSamples(rows, sizeof rows), S_OK);
  auto stage = Column(table.get(), "Stage");
  ASSERT_EQ(stage->put_Caption("Stage (m)"), S_OK);
  ASSERT_EQ(stage->put_Valid(1, VARIANT_FALSE), S_OK);
  auto session = Make<IDataSession2>(base::kClsidDataSession);
  ASSERT_EQ(session->Add(table.get()), S_OK);

  std::string want;
  const auto bytes = [&](const void* p, std::size_t n) {
    want.append(static_cast<const char*>(p), n);  // the machine is little-endian, as the form
  };
  const auto u8 = [&](std::uint8_t v) { bytes(&v, 1); };
  const auto u32 = [&](std::uint32_t v) { bytes(&v, 4); };
  const auto u64 = [&](std::uint64_t v) { bytes(&v, 8); };
  const auto f64 = [&](double v) { bytes(&v, 8); };
  const auto str = [&](const std::string& v) {
    u32(static_cast<std::uint32_t>(v.size()));
    want += v;
  };
  want += "TSDS";
  u32(1);
  u8(0);   // no information collection
  u32(0);  // raw tables
  u32(1);  // working tables
  want += "TSTB";
  u32(1);
  str("Gauge");
  str("Levels");
  u8(0);  // no properties
  u64(2);
  u32(1);
  str("Stage");
  str("m");
  u8(0);  // DOUBLE
  u8(0);  // not a key
  str("Stage (m)");
  str("");  // no display unit
  u32(3);   // decimals
  u8(0);
  u32(0);
  u8(0);  // no properties
  f64(1.5);
  f64(-2.25);
  u8(1);
  u8(0);
  EXPECT_EQ(testenv::StreamBytes(session.get()), want);
}

// A working table stored beside the raw table it was made from reads back sharing the rows
// it holds as well, and stays independent of it; rows that differ anywhere, a value or a
// mask byte, early or late, are read as stored.
TEST(DataSessionStorageTest, WorkingRowsEqualToTheRawRowsLoadAsStoredAndIndependent) {
  constexpr LONG kRows = 20000;  // several chunks of comparison per column
  const struct {
    const char* name;
    std::function<void(ISampleTable*)> change;  // of the working table before the save
  } cases[] = {
      {"same rows", [](ISampleTable*) {}},
      {"first value", [](ISampleTable* t) { Column(t, "Stage")->put_Value(0, Variant(-1.0)); }},
      {"last value",
       [](ISampleTable* t) { Column(t, "Stage")->put_Value(kRows - 1, Variant(-1.0)); }},
      {"a mask byte",
       [](ISampleTable* t) { Column(t, "Stage")->put_Valid(kRows / 2, VARIANT_FALSE); }},
      {"last mask byte",
       [](ISampleTable* t) { Column(t, "Time")->put_Valid(kRows - 1, VARIANT_FALSE); }},
      {"a row more", [](ISampleTable* t) { QueryAs<ISampleTable2>(t)->AddRows(1); }},
  };
  for (const auto& c : cases) {
    auto session = Make<IDataSession2>(base::kClsidDataSession);
    auto raw = MakeTable({{"Stage", "m"}}, kRows);
    std::vector<double> values(kRows);
    for (LONG r = 0; r < kRows; ++r) values[r] = 1.0 + 0.001 * r;
    base_calls::WriteColumn(Column(raw.get(), "Stage").get(), values);
    session->AddRaw(raw.get());
    Make<ISourceProcessor>(base::kClsidSourceProcessor)->Process(session.get());
    c.change(Table(session.get(), Variant(0)).get());
    const std::string bytes = testenv::StreamBytes(session.get());

    auto loaded = Make<IDataSession>(base::kClsidDataSession);
    ASSERT_EQ(QueryAs<IPersistStream>(loaded.get())->Load(testenv::StreamOf(bytes).get()), S_OK);
    EXPECT_EQ(testenv::StreamBytes(loaded.get()), bytes) << c.name;
    ComPtr<ISampleTable> loaded_raw;
    loaded->get_RawItem(0, loaded_raw.put());
    const std::string raw_bytes = testenv::StreamBytes(loaded_raw.get());
    Column(Table(loaded.get(), Variant(0)).get(), "Stage")->put_Value(1, Variant(99.0));
    Column(Table(loaded.get(), Variant(0)).get(), "Time")->put_Valid(0, VARIANT_FALSE);
    EXPECT_EQ(testenv::StreamBytes(loaded_raw.get()), raw_bytes) << c.name;

    // A stream cut inside the compared rows is refused.
    const std::size_t end = TablesEnd(bytes);
    for (const std::size_t cut : {end - 1, end - kRows, end / 2 + 9}) {
      EXPECT_EQ(QueryAs<IPersistStream>(loaded.get())
                    ->Load(testenv::StreamOf(bytes.substr(0, cut)).get()),
                STG_E_READFAULT)
          << c.name << " cut at " << cut;
    }
  }
}

// A working column holding the very rows of its raw column is flagged after the tables, where
// earlier versions pass over it: it loads sharing the raw rows without its stored rows being
// read. The same stream without the flags, as earlier versions write it, loads by comparison
// to the same session; flags whose size does not meet the tables' end are passed over.
TEST(DataSessionStorageTest, SharedColumnsAreFlaggedAfterTheTables) {
  constexpr LONG kRows = 1000;
  auto session = Make<IDataSession2>(base::kClsidDataSession);
  auto raw = MakeTable({{"Stage", "m"}}, kRows);
  std::vector<double> values(kRows);
  for (LONG r = 0; r < kRows; ++r) values[r] = 0.5 + 0.01 * r;
  base_calls::WriteColumn(Column(raw.get(), "Stage").get(), values);
  session->AddRaw(raw.get());
  Make<ISourceProcessor>(base::kClsidSourceProcessor)->Process(session.get());
  Column(Table(session.get(), Variant(0)).get(), "Stage")->put_Value(3, Variant(-1.0));
  const std::string bytes = testenv::StreamBytes(session.get());

  std::string flags = "TSSH";
  const auto u32 = [&](std::uint32_t v) { flags.append(reinterpret_cast<const char*>(&v), 4); };
  u32(1);  // one working table
  u32(3);  // of three columns: SampleNumber and Time shared, Stage written
  flags += std::string("\x01\x01\x00", 3);
  u32(23);
  flags += "TSSH";
  ASSERT_GT(bytes.size(), flags.size());
  const std::string tables = bytes.substr(0, bytes.size() - flags.size());
  EXPECT_EQ(bytes.substr(tables.size()), flags);

  for (const auto& [name, stored] : {std::pair<const char*, std::string>{"flagged", bytes},
                                     {"as earlier versions write it", tables},
                                     {"flags not meeting the tables", tables + "more" + flags}}) {
    auto loaded = Make<IDataSession>(base::kClsidDataSession);
    ASSERT_EQ(QueryAs<IPersistStream>(loaded.get())->Load(testenv::StreamOf(stored).get()), S_OK)
        << name;
    EXPECT_EQ(testenv::StreamBytes(loaded.get()), bytes) << name;
    ComPtr<ISampleTable> loaded_raw;
    loaded->get_RawItem(0, loaded_raw.put());
    auto working = Table(loaded.get(), Variant(0));
    EXPECT_EQ(base_calls::ViewColumn(Column(working.get(), "Time").get()).values.data(),
              base_calls::ViewColumn(Column(loaded_raw.get(), "Time").get()).values.data())
        << name;
    EXPECT_EQ(ValueIn(Column(working.get(), "Stage").get(), 3), -1.0) << name;
  }
}

TEST(DataSessionStorageTest, DamagedStreamFailsAndLeavesTheSessionUnchanged) {
  auto small = Make<IDataSession2>(base::kClsidDataSession);
  small->AddRaw(MakeTable({{"Stage", "m"}}, 3).get());
  small->Add(MakeTable({{"Stage", "m"}}, 2).get());
  ComPtr<ICollection> info;
  small->get_Info(info.put());
  info->put_Item(Variant("Caption"), Variant("Gauge"));
  const std::string bytes = testenv::StreamBytes(small.get());

  auto target = FilledSession();
  const std::string kept = testenv::StreamBytes(target.get());
  auto persist = QueryAs<IPersistStream>(target.get());
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    ASSERT_EQ(persist->Load(testenv::StreamOf(bytes.substr(0, cut)).get()), STG_E_READFAULT) << cut;
  }
  std::string flipped = bytes;
  flipped[0] ^= 0x20;
  EXPECT_EQ(persist->Load(testenv::StreamOf(flipped).get()), STG_E_READFAULT);
  EXPECT_TRUE(GetErrorInfo().has_value());
  EXPECT_EQ(testenv::StreamBytes(target.get()), kept);
  ASSERT_EQ(persist->Load(testenv::StreamOf(bytes).get()), S_OK);
  EXPECT_EQ(testenv::StreamBytes(target.get()), bytes);
}

// A stored table that claims rows but has no columns cannot have been written: refused, not
// kept as a row count every later column would have to fill.
TEST(DataSessionStorageTest, RowsWithoutColumnsAreRefused) {
  const auto stored = [](std::uint64_t rows) {
    std::string s = "TSDS";
    const auto u32 = [&](std::uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    u32(1);
    s += '\0';  // no information collection
    u32(0);     // raw tables
    u32(1);     // working tables
    s += "TSTB";
    u32(1);
    u32(0);     // name
    u32(0);     // structure name
    s += '\0';  // no properties
    s.append(reinterpret_cast<const char*>(&rows), 8);
    u32(0);  // columns
    return s;
  };
  auto session = Make<IDataSession2>(base::kClsidDataSession);
  auto persist = QueryAs<IPersistStream>(session.get());
  EXPECT_EQ(persist->Load(testenv::StreamOf(stored(0)).get()), S_OK);
  EXPECT_EQ(persist->Load(testenv::StreamOf(stored(std::uint64_t{1} << 30)).get()),
            STG_E_READFAULT);
}

}  // namespace
