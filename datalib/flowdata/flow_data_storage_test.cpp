// FlowData's settings tree, its storage in compound files, and the members that take
// values from other Base objects.
#include <gtest/gtest.h>

#include "flowdata/flow_data_test_util.h"
#include "storage/storage.h"

namespace tessaronlib {
namespace {

using testenv::ErrorKey;
using testenv::IsTrue;
using testenv::NewCollection;
using testenv::NewFlowData;

// Every value a FlowData shows, for comparing two objects.
struct Snapshot {
  // Holds the stage limits, the geometry type, the six dimensions, the flattened points and
  // equations, and the geometry summary text. The defaulted == compares every member.
  double min_stage, max_stage;
  LONG type;
  std::vector<double> dims, points, equations;
  std::vector<std::string> texts;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Reads only through the interface and ignores every HRESULT, so two objects are compared by what
// they show, not by how they hold it.
Snapshot Take(IFlowData* fd) {
  Snapshot s{};
  fd->get_MinStage(&s.min_stage);
  fd->get_MaxStage(&s.max_stage);
  fd->get_GeometryType(&s.type);
  double d;
  for (auto get : {&IFlowData::get_TrapezoidTop, &IFlowData::get_TrapezoidBottom,
                   &IFlowData::get_TrapezoidDepth, &IFlowData::get_RoundDiameter,
                   &IFlowData::get_EllipseWidth, &IFlowData::get_EllipseHeight}) {
    (fd->*get)(&d);
    s.dims.push_back(d);
  }
  LONG n;
  fd->get_PointCount(&n);
  for (LONG i = 0; i < n; ++i) {
    double x, y;
    fd->GetPoint(i, "", &x, &y);
    s.points.insert(s.points.end(), {x, y});
  }
  fd->get_EquationCount(&n);
  for (LONG i = 0; i < n; ++i) {
    // Each equation gives stage min and max, then a, b, c, coeff, offset and power, then its type
    // appended as a ninth double.
    double v[8];
    BYTE type;
    fd->get_EquationStageMin(i, &v[0]);
    fd->get_EquationStageMax(i, &v[1]);
    fd->GetQuadraticParameters(i, &v[2], &v[3], &v[4]);
    fd->GetPowerParameters(i, &v[5], &v[6], &v[7]);
    fd->get_EquationType(i, &type);
    s.equations.insert(s.equations.end(), std::begin(v), std::end(v));
    s.equations.push_back(type);
  }
  std::string text;
  fd->GetGeometrySummary(&text);
  s.texts.push_back(text);
  return s;
}

// The "GeoFile" child of the settings, as the last store left it.
ComPtr<ICollection> GeoFile(IFlowData* fd) {
  // Uses get_Child, so it finds the child only after FinalConstruct, a Save or a Load has made it.
  ComPtr<IDispatch> settings;
  fd->get_Settings(settings.put());
  ComPtr<ICollection> geo;
  QueryAs<ICollection>(settings.get())->get_Child(Variant("GeoFile"), geo.put());
  return geo;
}

Variant Item(ICollection* c, const char* key) {
  Variant v;
  c->get_Item(Variant(key), &v);
  return v;
}

// Values such as 0.1 + 0.2, 1e-7 and 612000.125 check that doubles come back bit for bit. Equation
// 0 ends at stage 1 and has quadratic parameters. Equation 1 spans stages 1 to 2.5, with type 1
// and power parameters.
void Fill(IFlowData* fd) {
  fd->put_MinStage(100.25);
  fd->put_MaxStage(108.5);
  fd->put_GeometryType(kGeometryIrregular);
  fd->put_TrapezoidTop(4);
  fd->put_TrapezoidBottom(2);
  fd->put_TrapezoidDepth(1.1);
  fd->put_RoundDiameter(0.1 + 0.2);
  fd->put_EllipseWidth(3);
  fd->put_EllipseHeight(1e-7);
  const double pts[][2] = {{612000.125, 101}, {612001, 99.75}, {612003.5, 102}};
  for (LONG i = 0; i < 3; ++i) {
    // Each point is inserted at the current end and then given its coordinates.
    fd->InsertPoint(i);
    fd->PutPoint(i, "", pts[i][0], pts[i][1]);
  }
  fd->AddStageAreaEquation();
  fd->put_EquationStageMax(0, 1);
  fd->PutQuadraticParameters(0, 0.5, -1.25, 3);
  fd->AddStageAreaEquation();
  fd->put_EquationStageMin(1, 1);
  fd->put_EquationStageMax(1, 2.5);
  fd->put_EquationType(1, 1);
  fd->PutPowerParameters(1, 2, 0.3, 1.6);
  fd->PutFlowEquation(0.9, 0.05, 1.1);
}

TEST(FlowDataStorageTest, CompoundFileRoundTrip) {
  auto fd = NewFlowData();
  Fill(fd.get());
  fd->put_DistanceUnit("ft");  // not part of what is stored
  {
    // file and sub are released at the end of this block, which closes the compound file before it
    // is reopened for reading.
    ComPtr<IStorage> file, sub;
    // STGM_CREATE overwrites a file of this name left in the working directory.
    ASSERT_EQ(StgCreateDocfile("rating.tqdata", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE,
                               file.put()),
              S_OK);
    ASSERT_EQ(
        file->CreateStorage("FlowData", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, sub.put()),
        S_OK);
    VARIANT_BOOL ok;
    ASSERT_EQ(fd->Save(sub.get(), &ok), S_OK);
    EXPECT_TRUE(IsTrue(ok));
    ASSERT_EQ(file->Commit(), S_OK);
  }
  // Set back to "m" before comparing, because the unit is not saved and Take reads shown values.
  fd->put_DistanceUnit("m");
  auto back = NewFlowData();
  ComPtr<IStorage> file, sub;
  ASSERT_EQ(StgOpenStorage("rating.tqdata", STGM_READ | STGM_SHARE_DENY_WRITE, file.put()), S_OK);
  // A substorage has to be opened with STGM_SHARE_EXCLUSIVE.
  ASSERT_EQ(file->OpenStorage("FlowData", STGM_READ | STGM_SHARE_EXCLUSIVE, sub.put()), S_OK);
  VARIANT_BOOL ok;
  ASSERT_EQ(back->Load(sub.get(), &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
  EXPECT_EQ(Take(back.get()), Take(fd.get()));

  // The flow-equation block comes back too: stored again, the trees agree.
  ComPtr<IStorage> mem;
  CreateMemoryStorage(mem.put());
  // Saving again writes the loaded fields into back's own tree, where the flow-equation values are
  // then checked.
  back->Save(mem.get(), &ok);
  auto geo = GeoFile(back.get());
  EXPECT_EQ(Item(geo.get(), "VelocityScale"), Variant(0.9));
  EXPECT_EQ(Item(geo.get(), "Offset"), Variant(0.05));
  EXPECT_EQ(Item(geo.get(), "LevelScale"), Variant(1.1));
  // Fill never sets this byte, yet after the round trip it reads 2.
  EXPECT_EQ(Item(geo.get(), "EquationType"), Variant::UI1(2));
  // The geometry type Fill set, kGeometryIrregular, is stored in the VT_I4 "ChannelType" key.
  EXPECT_EQ(Item(geo.get(), "ChannelType"), Variant(LONG{0}));
}

// Three cases each answer S_OK with false: Load of no storage, Save to no storage, and Load of a
// storage without a "Settings" stream. Each keeps every shown value and the same settings object,
// and records no error key.
TEST(FlowDataStorageTest, NoStorageOrNoSettingsChangesNothing) {
  auto fd = NewFlowData();
  Fill(fd.get());
  const Snapshot before = Take(fd.get());
  ComPtr<IDispatch> settings_before;
  fd->get_Settings(settings_before.put());
  VARIANT_BOOL ok = VARIANT_TRUE;
  EXPECT_EQ(fd->Load(nullptr, &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  ok = VARIANT_TRUE;
  EXPECT_EQ(fd->Save(nullptr, &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  ComPtr<IStorage> empty;
  // A fresh memory storage has no "Settings" stream.
  CreateMemoryStorage(empty.put());
  ok = VARIANT_TRUE;
  EXPECT_EQ(fd->Load(empty.get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  EXPECT_EQ(Take(fd.get()), before);
  ComPtr<IDispatch> settings_after;
  fd->get_Settings(settings_after.put());
  EXPECT_EQ(settings_after.get(), settings_before.get());
  EXPECT_EQ(ErrorKey(fd.get()), "");
}

// Loads a new FlowData from a storage whose "Settings" stream holds `settings`.
ComPtr<IFlowData> LoadedFrom(ICollection* settings) {
  // The stream holds the collection's class id followed by its own saved data, which lets Load
  // recreate the collection from the stream named "Settings".
  ComPtr<IStorage> mem;
  CreateMemoryStorage(mem.put());
  auto persist = QueryAs<IPersistStream>(settings);
  ComPtr<IStream> stream;
  mem->CreateStream("Settings", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, stream.put());
  CLSID clsid;
  persist->GetClassID(&clsid);
  WriteClassStm(stream.get(), clsid);
  // true clears the collection's dirty flag after saving.
  persist->Save(stream.get(), true);
  auto fd = NewFlowData();
  VARIANT_BOOL ok;
  EXPECT_EQ(fd->Load(mem.get(), &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
  return fd;
}

// The names and value types of a collection's items, in order ("child" for a child).
std::vector<std::pair<std::string, int>> Layout(ICollection* c) {
  std::vector<std::pair<std::string, int>> items;
  LONG n = 0;
  c->get_Count(&n);
  for (LONG i = 0; i < n; ++i) {
    std::string name;
    c->get_Name(i, &name);
    VARIANT_BOOL is_child;
    c->IsCollection(Variant(i), &is_child);
    Variant v;
    if (!IsTrue(is_child)) c->get_Item(Variant(i), &v);
    // -1 marks a child, which has no value to read. Any other entry is the VARTYPE of the item.
    items.emplace_back(name, IsTrue(is_child) ? -1 : v.vt());
  }
  return items;
}

// FinalConstruct already made "GeoFile", so it is the root's first item and the stage keys written
// by Save follow it. GeoFile's keys then appear in the order WriteSettings lists them.
TEST(FlowDataStorageTest, SettingsTreeLayout) {
  auto fd = NewFlowData();
  Fill(fd.get());
  ComPtr<IStorage> mem;
  CreateMemoryStorage(mem.put());
  VARIANT_BOOL ok;
  ASSERT_EQ(fd->Save(mem.get(), &ok), S_OK);
  ComPtr<IDispatch> settings;
  fd->get_Settings(settings.put());
  using L = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(Layout(QueryAs<ICollection>(settings.get()).get()),
            (L{{"GeoFile", -1}, {"MinStageInMeters", VT_R8}, {"MaxStageInMeters", VT_R8}}));
  auto geo = GeoFile(fd.get());
  EXPECT_EQ(Layout(geo.get()), (L{{"SyncChar", VT_UI1},
                                  {"Nbytes", VT_UI1},
                                  {"VelocityScale", VT_R8},
                                  {"Offset", VT_R8},
                                  {"LevelScale", VT_R8},
                                  {"EquationType", VT_UI1},
                                  {"ChangeFlowSign", VT_UI1},
                                  {"TotalVolumeUnits", VT_UI1},
                                  {"SystemElevation", VT_R8},
                                  {"ChannelType", VT_I4},
                                  {"TrapezoidTop", VT_R8},
                                  {"TrapezoidBottom", VT_R8},
                                  {"TrapezoidDepth", VT_R8},
                                  {"RoundDiameter", VT_R8},
                                  {"EllipseWidth", VT_R8},
                                  {"EllipseHeight", VT_R8},
                                  {"Points", -1},
                                  {"Equations", -1}}));
  ComPtr<ICollection> points, point, equations, equation;
  geo->get_Child(Variant("Points"), points.put());
  EXPECT_EQ(Layout(points.get()), (L{{"", -1}, {"", -1}, {"", -1}}));
  // Index 2 is the third point, whose x is 612003.5.
  points->get_Child(Variant(LONG{2}), point.put());
  EXPECT_EQ(Layout(point.get()), (L{{"x", VT_R8}, {"y", VT_R8}}));
  EXPECT_EQ(Item(point.get(), "x"), Variant(612003.5));
  geo->get_Child(Variant("Equations"), equations.put());
  EXPECT_EQ(Layout(equations.get()), (L{{"", -1}, {"", -1}}));
  equations->get_Child(Variant(LONG{1}), equation.put());
  EXPECT_EQ(Layout(equation.get()), (L{{"MinStageInMeters", VT_R8},
                                       {"MaxStageInMeters", VT_R8},
                                       {"EquationType", VT_UI1},
                                       {"QuadX2", VT_R8},
                                       {"QuadX", VT_R8},
                                       {"QuadC", VT_R8},
                                       {"PowerCoeff", VT_R8},
                                       {"PowerOffset", VT_R8},
                                       {"PowerPower", VT_R8}}));
  EXPECT_EQ(Item(equation.get(), "PowerOffset"), Variant(0.3));
  EXPECT_EQ(Item(equation.get(), "EquationType"), Variant::UI1(1));

  // Stored again, keys are replaced in place and the lists refilled, not appended to.
  fd->DeletePoint(0);
  ASSERT_EQ(fd->Save(mem.get(), &ok), S_OK);
  // 18 is the item count of the layout above. 2 is the three points Fill made, minus the deleted
  // one.
  EXPECT_EQ(Layout(geo.get()).size(), 18u);
  EXPECT_EQ(Layout(points.get()).size(), 2u);
}

TEST(FlowDataStorageTest, ReadDefaults) {
  // A root with one unrelated key and no "GeoFile": Load adds the child, and every field takes its
  // read default.
  auto settings = NewCollection();
  settings->put_Item(Variant("Unrelated"), Variant(LONG{1}));
  auto fd = LoadedFrom(settings.get());
  double d;
  LONG n;
  fd->get_MinStage(&d);
  // The defaults leave the minimum stage above the maximum.
  EXPECT_EQ(d, 1.0);
  fd->get_MaxStage(&d);
  EXPECT_EQ(d, 0.0);
  fd->get_GeometryType(&n);
  EXPECT_EQ(n, -1);
  fd->get_PointCount(&n);
  EXPECT_EQ(n, 0);
  ComPtr<IStorage> mem;
  CreateMemoryStorage(mem.put());
  VARIANT_BOOL ok;
  fd->Save(mem.get(), &ok);
  auto geo = GeoFile(fd.get());
  // The defaults are stored into the tree while it is read, and Save writes them back out
  // unchanged.
  EXPECT_EQ(Item(geo.get(), "EquationType"), Variant::UI1(2));
  EXPECT_EQ(Item(geo.get(), "VelocityScale"), Variant(1.0));
  EXPECT_EQ(Item(geo.get(), "LevelScale"), Variant(0.0));
}

TEST(FlowDataStorageTest, MissingPointsAreDropped) {
  auto fd = NewFlowData();
  fd->InsertPoint(0);
  // Expected to be left out by the save, which leaves one stored point.
  fd->PutPoint(0, "", -99999999, 5);
  fd->InsertPoint(1);
  fd->PutPoint(1, "", 2, 3);
  ComPtr<IStorage> mem;
  CreateMemoryStorage(mem.put());
  VARIANT_BOOL ok;
  fd->Save(mem.get(), &ok);
  ComPtr<ICollection> points;
  GeoFile(fd.get())->get_Child(Variant("Points"), points.put());
  LONG n;
  points->get_Count(&n);
  EXPECT_EQ(n, 1);

  // Reading skips them too.
  auto settings = NewCollection();
  // A tree built by hand, holding the same left-out point and a second point that lacks "y".
  ComPtr<ICollection> geo, list, p1, p2;
  settings->GetOrAddChild("GeoFile", geo.put());
  geo->GetOrAddChild("Points", list.put());
  list->GetOrAddChild("", p1.put());
  p1->put_Item(Variant("x"), Variant(-99999999.0));
  p1->put_Item(Variant("y"), Variant(5.0));
  list->GetOrAddChild("", p2.put());
  p2->put_Item(Variant("x"), Variant(1.0));  // "y" missing: 0
  auto loaded = LoadedFrom(settings.get());
  loaded->get_PointCount(&n);
  ASSERT_EQ(n, 1);
  double x, y;
  loaded->GetPoint(0, "", &x, &y);
  // The dropped first entry shifts the kept point to index 0.
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 0.0);
}

// A table of `columns` ({name, unit}) whose column c holds 10 c + r in row r, in its unit.
ComPtr<ISampleTable> PointTable(const std::vector<std::pair<std::string, std::string>>& columns,
                                int rows) {
  std::vector<base_calls::ColumnValues> filled;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    std::vector<double> values;
    // For the columns {"Other", "y", "x"} and three rows, the "x" column (c = 2) holds 20, 21 and
    // 22, and the "y" column (c = 1) holds 10, 11 and 12.
    for (int r = 0; r < rows; ++r) values.push_back(10.0 * static_cast<double>(c) + r);
    filled.push_back({{columns[c].first, columns[c].second}, values});
  }
  return base_calls::TableFromColumns(filled);
}

TEST(FlowDataStorageTest, IrregularSampleTable) {
  auto fd = NewFlowData();
  VARIANT_BOOL ok;
  // Lower-case names, in feet, after another column: the columns found are read, in metres.
  auto table = PointTable({{"Other", ""}, {"y", "ft"}, {"x", "m"}}, 3);
  ASSERT_EQ(fd->PutIrregularSampleTable(table.get(), &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
  LONG n;
  fd->get_PointCount(&n);
  ASSERT_EQ(n, 3);
  double x, y;
  fd->GetPoint(2, "", &x, &y);
  EXPECT_DOUBLE_EQ(x, 22.0);
  // Row 2 of "y" is 12 feet, read as 12 × 0.3048 metres. "x" is already in metres.
  EXPECT_DOUBLE_EQ(y, 12.0 * 0.3048);

  const Snapshot before = Take(fd.get());
  // With no column named Y, the error key is set, *result is false and the points stay as before.
  ASSERT_EQ(fd->PutIrregularSampleTable(PointTable({{"X", "m"}, {"Z", "m"}}, 2).get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  EXPECT_EQ(ErrorKey(fd.get()), "NoPointColumnsFound");
  // Both columns but zero rows gives the other key.
  ASSERT_EQ(fd->PutIrregularSampleTable(PointTable({{"X", "m"}, {"Y", "m"}}, 0).get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  EXPECT_EQ(ErrorKey(fd.get()), "NoSamplesFound");
  EXPECT_EQ(Take(fd.get()), before);
  // What is no table fails the call, with error information for FlowData.
  DropErrorInfo();
  // A collection is not a sample table, so Require fails inside the boundary.
  EXPECT_EQ(fd->PutIrregularSampleTable(NewCollection().get(), &ok), E_NOINTERFACE);
  const auto info = GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->iid, IFlowData::kIid);
  EXPECT_EQ(info->source, "TessaronLib.FlowData");
}

TEST(FlowDataStorageTest, ParameterCollections) {
  auto fd = NewFlowData();
  fd->AddStageAreaEquation();
  fd->PutPowerParameters(0, 2, 0.5, 1.5);
  fd->PutQuadraticParameters(0, 3, 4, 5);
  ComPtr<IDispatch> power, quad;
  fd->get_PowerParameters(0, power.put());
  fd->get_QuadraticParameters(0, quad.put());
  auto p = QueryAs<ICollection>(power.get());
  ASSERT_TRUE(p);
  EXPECT_EQ(Item(p.get(), "Power1"), Variant(2.0));
  EXPECT_EQ(Item(p.get(), "Power2"), Variant(0.5));
  EXPECT_EQ(Item(p.get(), "Power3"), Variant(1.5));
  EXPECT_EQ(Item(QueryAs<ICollection>(quad.get()).get(), "Quad3"), Variant(5.0));

  fd->put_PowerParameters(0, power.get());  // unchanged
  double a, b, c;
  fd->GetPowerParameters(0, &a, &b, &c);
  EXPECT_EQ(std::vector({a, b, c}), std::vector({2.0, 0.5, 1.5}));
  // A string item is converted to a double by VariantToDouble.
  p->put_Item(Variant("Power2"), Variant("0.75"));
  fd->put_PowerParameters(0, power.get());
  fd->GetPowerParameters(0, &a, &b, &c);
  EXPECT_EQ(b, 0.75);
  fd->put_QuadraticParameters(0, NewCollection().get());  // empty: all 0
  fd->GetQuadraticParameters(0, &a, &b, &c);
  EXPECT_EQ(std::vector({a, b, c}), std::vector({0.0, 0.0, 0.0}));

  ComPtr<IDispatch> none;
  // Only equation 0 exists, so get answers a null collection and put answers S_OK without storing
  // anything.
  fd->get_PowerParameters(1, none.put());
  EXPECT_FALSE(none);
  EXPECT_EQ(fd->put_PowerParameters(1, power.get()), S_OK);
  EXPECT_TRUE(FAILED(fd->put_Settings(fd.get())));  // not a collection
}

}  // namespace
}  // namespace tessaronlib
