// FlowData's geo files: written and read back, written by hand, damaged, and failing writes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "flowdata/flow_data_test_util.h"
#include "flowdata/geo_file_format.h"
#include "fs/failing_calls.h"
#include "keslib/collection_tree.h"
#include "keslib/tree_bytes_test_util.h"
#include "testing/test_env.h"
#include "testing/unprivileged.h"

namespace tessaronlib {
namespace {

using testenv::ErrorKey;
using testenv::IsTrue;
using testenv::NewCollection;
using testenv::NewFlowData;

using testenv::tree_bytes::Child;
using testenv::tree_bytes::Str;
using testenv::tree_bytes::U16;
using testenv::tree_bytes::U32;
using testenv::tree_bytes::Value;

// A failed write still has to return S_OK: failures are reported only through the VARIANT_BOOL and
// the error record.
bool Write(IFlowData* fd, const std::string& path) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(fd->WriteToGeoFile(path, &ok), S_OK);
  return IsTrue(ok);
}
// Same contract as Write: S_OK always, with success or failure in the flag.
bool Read(IFlowData* fd, const std::string& path) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(fd->ReadFromGeoFile(path, &ok), S_OK);
  return IsTrue(ok);
}

// Each test works in a folder of its own, so that it can count the files it leaves.
class GeoFileTest : public ::testing::Test {
 protected:
  // Each test gets a folder named after it under WorkDir and makes it the current directory.
  // Relative names such as "new.geo" land there, and RegularFiles counts only this test's files.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(testenv::WorkDir()) / info->name();
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  // Returns to WorkDir, so the next SetUp starts from a known place.
  void TearDown() override { std::filesystem::current_path(testenv::WorkDir()); }
  // Counts plain files only, so a folder such as folder.geo is not counted. The tests use it to
  // show that no temporary file is left after a write.
  int RegularFiles() const {
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
    return files;
  }
  std::filesystem::path dir_;
};

// Skips the first byte, the version byte the tests write as 5 or 7 before the tree, and parses the
// rest as one tree.
KesLib::CollectionRef TreeOfFile(const std::string& path) {
  const std::string bytes = testenv::ReadFile(path);
  KesLib::CollectionRef tree;
  EXPECT_FALSE(bytes.empty());
  std::span<const std::uint8_t> body(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 1,
                                     bytes.size() - 1);
  EXPECT_TRUE(tree.ReadTree(&body));
  return tree;
}

// On an empty FlowData each InsertPoint(i) falls at the end and appends. On one that already has
// points, it duplicates point i and PutPoint overwrites the copy, so the count still grows by n.
// Point i gets x = 0.5·i and a falling y with a small wobble: i = 4 gives x 2.0 and y 2.0 − 0.4 +
// 0.05 = 1.65.
void AddPoints(IFlowData* fd, int n) {
  for (LONG i = 0; i < n; ++i) {
    fd->InsertPoint(i);
    fd->PutPoint(i, "", 0.5 * i, 2.0 - 0.1 * i + (i % 3) * 0.05);
  }
}

// Pins the layout of a new object's file: version byte 5, then the top-level count 18 as a U32,
// then the 18 names in this order. ChannelType is written as -1 and Points is empty.
TEST_F(GeoFileTest, NewObjectLayout) {
  auto fd = NewFlowData();
  ASSERT_TRUE(Write(fd.get(), "new.geo"));
  const std::string bytes = testenv::ReadFile("new.geo");
  ASSERT_GE(bytes.size(), 5u);
  EXPECT_EQ(bytes[0], '\x05');
  EXPECT_EQ(bytes.substr(1, 4), U32(18));
  const auto tree = TreeOfFile("new.geo");
  const char* names[] = {"SyncChar",        "Nbytes",        "VelocityScale",  "Offset",
                         "LevelScale",      "EquationType",  "ChangeFlowSign", "TotalVolumeUnits",
                         "SystemElevation", "ChannelType",   "TrapezoidTop",   "TrapezoidBottom",
                         "TrapezoidDepth",  "RoundDiameter", "EllipseWidth",   "EllipseHeight",
                         "Points",          "Equations"};
  ASSERT_EQ(tree.Count(), 18);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(tree.ItemAt(i).name, names[i]);
  EXPECT_EQ(tree.GetValueAt(0).vt(), VT_UI1);
  EXPECT_EQ(tree.GetValueAt(2).vt(), VT_R8);
  EXPECT_EQ(tree.GetValueAt(9), Variant(LONG{-1}));
  EXPECT_EQ(tree.GetChildAt(16)->Count(), 0);
  // No temporary file is left beside it.
  EXPECT_EQ(RegularFiles(), 1);
}

// Round trip through a file: every field put here must read back equal, and writing the read
// object again must give identical bytes.
TEST_F(GeoFileTest, WriteThenRead) {
  auto fd = NewFlowData();
  fd->put_GeometryType(kGeometryIrregular);
  AddPoints(fd.get(), 12);
  fd->put_TrapezoidTop(4.25);
  fd->put_EllipseHeight(0.1);
  fd->AddStageAreaEquation();
  fd->put_EquationStageMax(0, 1.5);
  fd->put_EquationType(0, 1);
  fd->PutPowerParameters(0, 2, 0.1, 1.7);
  fd->PutFlowEquation(0.95, -0.02, 1.0);
  fd->put_MinStage(3.0);
  ASSERT_TRUE(Write(fd.get(), "site.geo"));

  auto back = NewFlowData();
  back->put_MinStage(7.0);  // not in the file: returns to the settings' value
  ASSERT_TRUE(Read(back.get(), "site.geo"));
  double d;
  back->get_MinStage(&d);
  // Point 11 is the lowest: y = 2.0 − 1.1 + 0.05·(11 % 3) = 1.0, and every earlier point's y is
  // higher.
  EXPECT_EQ(d, 2.0 - 0.1 * 11 + 0.1);  // none stored there: the section's lowest point
  LONG n, type;
  back->get_GeometryType(&type);
  EXPECT_EQ(type, kGeometryIrregular);
  back->get_PointCount(&n);
  ASSERT_EQ(n, 12);
  for (LONG i = 0; i < n; ++i) {
    double x0, y0, x1, y1;
    fd->GetPoint(i, "", &x0, &y0);
    back->GetPoint(i, "", &x1, &y1);
    EXPECT_EQ(x1, x0);
    EXPECT_EQ(y1, y0);
  }
  back->get_TrapezoidTop(&d);
  EXPECT_EQ(d, 4.25);
  back->get_EllipseHeight(&d);
  EXPECT_EQ(d, 0.1);
  double c, o, p;
  back->GetPowerParameters(0, &c, &o, &p);
  // The power parameters come back in the order they were put: coefficient, offset, power.
  EXPECT_EQ(std::vector({c, o, p}), std::vector({2.0, 0.1, 1.7}));
  BYTE et;
  back->get_EquationType(0, &et);
  EXPECT_EQ(et, 1);

  // Written again, the file is the same byte for byte.
  ASSERT_TRUE(Write(back.get(), "again.geo"));
  EXPECT_EQ(testenv::ReadFile("again.geo"), testenv::ReadFile("site.geo"));
}

// Each case puts limits on a fresh object, optionally writes a file first, then reads a file. The
// rating's own limits survive only when they form a finite ascending range. Otherwise the file's
// limits win, then the geometry's range, then -1 twice.
TEST_F(GeoFileTest, ARatingWithoutStageLimitsTakesThemFromTheFileOrItsGeometry) {
  auto trapezoid = NewFlowData();
  trapezoid->put_GeometryType(kGeometryTrapezoid);
  trapezoid->put_TrapezoidDepth(4.0);
  ASSERT_TRUE(Write(trapezoid.get(), "trapezoid.geo"));
  ASSERT_TRUE(Write(NewFlowData().get(), "no geometry.geo"));
  // A file that carries limits of its own beside its geometry.
  testenv::WriteFile("limits.geo", std::string(1, '\x05') + U32(4) + Value("ChannelType", 3, "1") +
                                       Value("TrapezoidDepth", 5, "4") +
                                       Value("MinStageInMeters", 5, "0.5") +
                                       Value("MaxStageInMeters", 5, "3.5"));
  const std::string limits = testenv::Root() + "/limits.geo";
  const struct {
    const char* what;
    bool store;  // the rating stored its settings (a new object's hold -1.0 twice)
    std::pair<double, double> limits;
    std::string file;
    double min, max;
  } cases[] = {
      {"never stored: the geometry's range", false, {-1.0, -1.0}, "trapezoid.geo", 0.0, 4.0},
      {"a new rating: the same", true, {-1.0, -1.0}, "trapezoid.geo", 0.0, 4.0},
      {"the rating's own limits stay", true, {1.5, 2.5}, "trapezoid.geo", 1.5, 2.5},
      {"limits that are no range are replaced", true, {1.0, 0.0}, "trapezoid.geo", 0.0, 4.0},
      {"the file's limits", true, {-1.0, -1.0}, limits, 0.5, 3.5},
      {"no geometry: none", false, {-1.0, -1.0}, "no geometry.geo", -1.0, -1.0},
  };
  // Writing and then reading on the same object mirrors a save followed by opening a file. For the
  // case {1.0, 0.0}, the limits fail lo < hi and are replaced by the trapezoid's depth range 0..4.
  for (const auto& c : cases) {
    auto fd = NewFlowData();
    fd->put_MinStage(c.limits.first);
    fd->put_MaxStage(c.limits.second);
    if (c.store) {
      ASSERT_TRUE(Write(fd.get(), "stored.geo")) << c.what;  // stores them, as a save does
    }
    ASSERT_TRUE(Read(fd.get(), c.file)) << c.what;
    double min = 0.0, max = 0.0;
    fd->get_MinStage(&min);
    fd->get_MaxStage(&max);
    EXPECT_EQ(min, c.min) << c.what;
    EXPECT_EQ(max, c.max) << c.what;
  }
}

// Up to 20 points are written as they are. Beyond that the file gets 20 resampled points while the
// object keeps all of its own.
TEST_F(GeoFileTest, ManyPointsAreResampledInTheFileOnly) {
  auto fd = NewFlowData();
  AddPoints(fd.get(), 20);
  ASSERT_TRUE(Write(fd.get(), "twenty.geo"));
  const auto tree20 = TreeOfFile("twenty.geo");
  EXPECT_EQ(tree20.GetChildAt(tree20.FindItem("Points"))->Count(), 20);

  fd = NewFlowData();
  AddPoints(fd.get(), 41);  // x 0 … 20 in 0.5 steps
  ASSERT_TRUE(Write(fd.get(), "many.geo"));
  LONG n;
  fd->get_PointCount(&n);
  EXPECT_EQ(n, 41);
  auto back = NewFlowData();
  ASSERT_TRUE(Read(back.get(), "many.geo"));
  back->get_PointCount(&n);
  ASSERT_EQ(n, 20);
  double x, y, x_last, y_last;
  back->GetPoint(19, "", &x_last, &y_last);
  fd->GetPoint(40, "", &x, &y);
  EXPECT_EQ(x_last, x);
  EXPECT_EQ(y_last, y);
  // Resampled x is evenly spaced across 0..20 over 19 gaps, so the second point sits at 20/19 and
  // the last matches the original end.
  back->GetPoint(1, "", &x, &y);
  EXPECT_NEAR(x, 20.0 / 19, 1e-12);
}

TEST_F(GeoFileTest, HandWrittenFile) {
  // Version 7 (any is accepted), values in their stored types with '.' decimals, an item of
  // unknown name, a point without "y", a power equation.
  const std::string point1 = U32(2) + Value("x", 5, "1.5") + Value("y", 5, "-2.25");
  // This point has only "X", in capitals, and no y. It reads back as (3, 0), so the name matches a
  // capital "X" and a missing y becomes 0.
  const std::string point2 = U32(1) + Value("X", 5, "3");
  const std::string points = U32(2) + Child("", point1) + Child("", point2);
  const std::string eq = U32(5) + Value("MinStageInMeters", 5, "0.5") +
                         Value("MaxStageInMeters", 5, "2") + Value("EquationType", 17, "1") +
                         Value("PowerCoeff", 5, "3.5") + Value("PowerPower", 5, "1.25");
  // TrapezoidDepth comes after the two children and uses exponent notation; it reads back as
  // 0.002. Comment is a name the reader does not know and must skip.
  const std::string body = U32(8) + Value("ChannelType", 3, "2") +
                           Value("RoundDiameter", 5, "1.75") + Value("VelocityScale", 5, "0.5") +
                           Value("Comment", 8, "from a logger") + Value("SyncChar", 17, "170") +
                           Child("Points", points) + Child("Equations", U32(1) + Child("", eq)) +
                           Value("TrapezoidDepth", 5, "2e-3");
  testenv::WriteFile("hand.geo", std::string(1, '\x07') + body);

  auto fd = NewFlowData();
  ASSERT_TRUE(Read(fd.get(), testenv::Root() + "/hand.geo"));
  LONG type, n;
  double d;
  fd->get_GeometryType(&type);
  EXPECT_EQ(type, kGeometryRound);
  fd->get_RoundDiameter(&d);
  EXPECT_EQ(d, 1.75);
  fd->get_TrapezoidDepth(&d);
  EXPECT_EQ(d, 0.002);
  fd->get_PointCount(&n);
  ASSERT_EQ(n, 2);
  double x, y;
  fd->GetPoint(0, "", &x, &y);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, -2.25);
  fd->GetPoint(1, "", &x, &y);
  EXPECT_EQ(x, 3.0);
  EXPECT_EQ(y, 0.0);
  fd->get_EquationCount(&n);
  ASSERT_EQ(n, 1);
  double c, o, p;
  fd->GetPowerParameters(0, &c, &o, &p);
  // The file has no PowerOffset, so the offset reads 0.0.
  EXPECT_EQ(std::vector({c, o, p}), std::vector({3.5, 0.0, 1.25}));
  fd->get_EquationStageMin(0, &d);
  EXPECT_EQ(d, 0.5);
  // The flow block comes from the file, missing keys at their read defaults.
  ASSERT_TRUE(Write(fd.get(), "out.geo"));
  const auto tree = TreeOfFile("out.geo");
  EXPECT_EQ(tree.GetValueAt(tree.FindItem("VelocityScale")), Variant(0.5));
  EXPECT_EQ(tree.GetValueAt(tree.FindItem("SyncChar")), Variant::UI1(170));
  EXPECT_EQ(tree.GetValueAt(tree.FindItem("EquationType")), Variant::UI1(2));
}

// Fills a FlowData with values a failed read must leave in place.
ComPtr<IFlowData> Witness() {
  auto fd = NewFlowData();
  fd->put_GeometryType(kGeometryTrapezoid);
  fd->put_TrapezoidDepth(3.5);
  AddPoints(fd.get(), 3);
  fd->AddStageAreaEquation();
  fd->put_MinStage(2.0);
  return fd;
}

// Checks every field Witness set, including MinStage 2.0. Any part of a refused file that slipped
// in would change one of them.
void ExpectWitness(IFlowData* fd) {
  LONG type, n;
  double d;
  fd->get_GeometryType(&type);
  EXPECT_EQ(type, kGeometryTrapezoid);
  fd->get_TrapezoidDepth(&d);
  EXPECT_EQ(d, 3.5);
  fd->get_PointCount(&n);
  EXPECT_EQ(n, 3);
  fd->get_EquationCount(&n);
  EXPECT_EQ(n, 1);
  fd->get_MinStage(&d);
  EXPECT_EQ(d, 2.0);
}

TEST_F(GeoFileTest, DamagedFilesAreRefused) {
  auto source = NewFlowData();
  source->put_GeometryType(kGeometryIrregular);
  AddPoints(source.get(), 4);
  source->AddStageAreaEquation();
  ASSERT_TRUE(Write(source.get(), "valid.geo"));
  const std::string valid = testenv::ReadFile("valid.geo");

  auto fd = Witness();
  // Every proper prefix of a valid file, from empty up to one byte short, must be refused with
  // UnableToReadFile and the path as the only parameter.
  for (std::size_t n = 0; n < valid.size(); ++n) {
    const std::string path = testenv::WriteFile("cut.geo", valid.substr(0, n));
    ASSERT_FALSE(Read(fd.get(), path)) << n;
    std::vector<std::string> params;
    ASSERT_EQ(ErrorKey(fd.get(), &params), "UnableToReadFile") << n;
    ASSERT_EQ(params, (std::vector<std::string>{path, "", ""}));
  }
  ExpectWitness(fd.get());

  std::string deep;
  // A thousand levels, each one item that opens a child, built like the child-count case below.
  // The reader must refuse it rather than descend without bound.
  for (int i = 0; i < 1000; ++i) deep += U32(1) + Str("n") + '\x01';
  const std::string damaged[] = {
      "\x05" + U32(0x7FFFFFFF),                               // count beyond the file
      "\x05" + U32(1) + U32(0xFFFFFFF0) + "ab",               // huge name length
      "\x05" + U32(1) + Str("P") + '\x01' + U32(0x40000000),  // child count beyond the file
      "\x05" + deep,                                          // nesting without end
  };
  for (const std::string& bytes : damaged) {
    const std::string path = testenv::WriteFile("bad.geo", bytes);
    EXPECT_FALSE(Read(fd.get(), path));
    EXPECT_EQ(ErrorKey(fd.get()), "UnableToReadFile");
  }
  ExpectWitness(fd.get());

  // A number with a decimal comma is refused with a key of its own that names it; other
  // texts that are no number stay damage.
  const struct {
    const char* text;
    const char* key;
    const char* number;
  } numbers[] = {{"1,5", "GeoFileDecimalComma", "1,5"},
                 {"-2,25e3", "GeoFileDecimalComma", "-2,25e3"},
                 {"1,5,0", "UnableToReadFile", ""},
                 {"1;5", "UnableToReadFile", ""},
                 {",", "UnableToReadFile", ""}};
  for (const auto& n : numbers) {
    const std::string path =
        testenv::WriteFile("comma.geo", "\x05" + U32(1) + Value("Offset", 5, n.text));
    EXPECT_FALSE(Read(fd.get(), path)) << n.text;
    std::vector<std::string> params;
    EXPECT_EQ(ErrorKey(fd.get(), &params), n.key) << n.text;
    EXPECT_EQ(params, (std::vector<std::string>{path, n.number, ""})) << n.text;
  }
  ExpectWitness(fd.get());
}

// A channel that the Section Geometry form would refuse is refused with the form's reason
// (a length named by its key, points by their numbers), and nothing changes.
TEST_F(GeoFileTest, ImpossibleChannelsAreRefusedWithTheFormsReason) {
  const auto point = [](const char* x) {
    return Child("", U32(2) + Value("x", 5, x) + Value("y", 5, "1"));
  };
  // The x values are 0, 2 and 1.5. The third point lies left of the second, so the error names
  // points 3 and 2, counted from one.
  const std::string backwards = Child("Points", U32(3) + point("0") + point("2") + point("1.5"));
  const struct {
    std::string body;
    std::vector<std::string> error;  // key and parameters; empty: the file is taken
  } cases[] = {
      {U32(4) + Value("ChannelType", 3, "1") + Value("TrapezoidTop", 5, "-20") +
           Value("TrapezoidBottom", 5, "2") + Value("TrapezoidDepth", 5, "4"),
       {"NotALength", "TrapezoidTop", "", ""}},
      {U32(3) + Value("ChannelType", 3, "1") + Value("TrapezoidTop", 5, "4") +
           Value("TrapezoidDepth", 5, "-1"),
       {"NotALength", "TrapezoidDepth", "", ""}},
      {U32(2) + Value("ChannelType", 3, "2") + Value("RoundDiameter", 5, "-0.5"),
       {"NotALength", "RoundDiameter", "", ""}},
      {U32(3) + Value("ChannelType", 3, "3") + Value("EllipseWidth", 5, "3") +
           Value("EllipseHeight", 5, "-2"),
       {"NotALength", "EllipseHeight", "", ""}},
      {U32(2) + Value("ChannelType", 3, "0") + backwards, {"PointBeforePoint", "3", "2", ""}},
      // What the type does not use is not the channel: taken as it is.
      {U32(3) + Value("ChannelType", 3, "2") + Value("RoundDiameter", 5, "1") +
           Value("TrapezoidTop", 5, "-20"),
       {}},
      {U32(2) + Value("ChannelType", 3, "1") + backwards, {}},
      {U32(2) + Value("ChannelType", 3, "-1") + Value("EllipseHeight", 5, "-2"), {}},
  };
  // Every refusal must leave the witness intact. TrapezoidTop stays 0.0, showing that neither the
  // -20 nor the 4 carried by the trapezoid files slipped in.
  for (const auto& c : cases) {
    // Labels each case by its expected key and first parameter, or "taken" when the file must be
    // accepted.
    SCOPED_TRACE(c.error.empty() ? "taken" : c.error[0] + " " + c.error[1]);
    auto fd = Witness();
    const std::string path = testenv::WriteFile("channel.geo", "\x05" + c.body);
    if (c.error.empty()) {
      EXPECT_TRUE(Read(fd.get(), path));
      continue;
    }
    EXPECT_FALSE(Read(fd.get(), path));
    std::vector<std::string> params;
    const std::string key = ErrorKey(fd.get(), &params);
    params.insert(params.begin(), key);
    EXPECT_EQ(params, c.error);
    ExpectWitness(fd.get());
    double top = 0.0;
    fd->get_TrapezoidTop(&top);
    EXPECT_EQ(top, 0.0);
  }
}

// Empty paths are answered false without touching the error record, which is why ErrorKey is still
// empty here.
TEST_F(GeoFileTest, PathsThatCannotBeUsed) {
  auto fd = Witness();
  VARIANT_BOOL ok = VARIANT_TRUE;
  fd->ReadFromGeoFile("", &ok);
  EXPECT_FALSE(IsTrue(ok));
  fd->WriteToGeoFile("", &ok);
  EXPECT_FALSE(IsTrue(ok));
  EXPECT_EQ(ErrorKey(fd.get()), "");

  EXPECT_FALSE(Read(fd.get(), "missing.geo"));
  std::vector<std::string> params;
  EXPECT_EQ(ErrorKey(fd.get(), &params), "UnableToOpenFile");
  EXPECT_EQ(params[0], "missing.geo");
  std::filesystem::create_directory("folder.geo");
  EXPECT_FALSE(Read(fd.get(), "folder.geo"));
  EXPECT_EQ(ErrorKey(fd.get()), "UnableToOpenFile");
  EXPECT_FALSE(Write(fd.get(), "no/such/folder/x.geo"));
  EXPECT_EQ(ErrorKey(fd.get(), &params), "UnableToSaveFile");
  EXPECT_EQ(params[0], "no/such/folder/x.geo");
  // A folder in the file's place cannot be written: it stays, and nothing is left beside it.
  EXPECT_FALSE(Write(fd.get(), "folder.geo"));
  EXPECT_EQ(ErrorKey(fd.get()), "UnableToSaveFile");
  EXPECT_TRUE(std::filesystem::is_directory("folder.geo"));
  EXPECT_EQ(RegularFiles(), 0);
  // A file its user may not write, in a folder of that user's, stays as it is.
  const std::string locked = testenv::WriteFile("locked/locked.geo", "old");
  // Owner read only. A privileged user could still write the file, hence the unprivileged run
  // below, with the folder and file named for it.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
  ASSERT_TRUE(testenv::AsUnprivileged({testenv::Root() + "/locked", locked}, [&] {
    EXPECT_FALSE(Write(fd.get(), locked));
    EXPECT_EQ(ErrorKey(fd.get()), "UnableToSaveFile");
  }));
  EXPECT_EQ(testenv::ReadFile(locked), "old");
  ExpectWitness(fd.get());
}

// A FIFO has no size and would block a plain open for reading. Both directions must refuse it as
// an open or save error.
TEST_F(GeoFileTest, WhatIsNoGeoFileIsRefusedAtOnce) {
  auto fd = Witness();
  ASSERT_EQ(::mkfifo("fifo.geo", 0600), 0);
  EXPECT_FALSE(Read(fd.get(), "fifo.geo"));
  EXPECT_EQ(ErrorKey(fd.get()), "UnableToOpenFile");
  EXPECT_FALSE(Write(fd.get(), "fifo.geo"));
  EXPECT_EQ(ErrorKey(fd.get()), "UnableToSaveFile");
  // One byte beyond the bound, sparse: refused from its size, never read.
  std::filesystem::resize_file(testenv::WriteFile("huge.geo", ""), kMaxGeoFileBytes + 1);
  EXPECT_FALSE(Read(fd.get(), testenv::Root() + "/huge.geo"));
  EXPECT_EQ(ErrorKey(fd.get()), "UnableToReadFile");
  ExpectWitness(fd.get());
}

// Writing through link.geo must replace the file the link names. The link stays a link and the
// file keeps mode 0600. The file then holds 3 + 5 = 8 points.
TEST_F(GeoFileTest, SavesKeepTheModeAndReplaceTheFileALinkNames) {
  auto fd = Witness();
  ASSERT_TRUE(Write(fd.get(), "private.geo"));
  ASSERT_EQ(::chmod("private.geo", 0600), 0);
  std::filesystem::create_symlink("private.geo", "link.geo");
  AddPoints(fd.get(), 5);
  ASSERT_TRUE(Write(fd.get(), "link.geo"));
  EXPECT_TRUE(std::filesystem::is_symlink("link.geo"));
  EXPECT_EQ(std::filesystem::status("private.geo").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const auto tree = TreeOfFile("private.geo");
  EXPECT_EQ(tree.GetChildAt(tree.FindItem("Points"))->Count(), 8);
}

// Witness is written first to old.geo so that its bytes can be passed as the earlier whole file.
// The write under test then carries four more points, so the two contents differ.
TEST_F(GeoFileTest, AWriteLeavesOneWholeFileWhicheverCallFails) {
  auto fd = Witness();
  ASSERT_TRUE(Write(fd.get(), "old.geo"));
  AddPoints(fd.get(), 4);
  fs::testing::ExpectEachFailingCallLeavesOneWholeFile((dir_ / "site.geo").string(),
                                                       testenv::ReadFile("old.geo"),
                                                       [&] { return Write(fd.get(), "site.geo"); });
}

TEST_F(GeoFileTest, FailedWriteKeepsTheOldFile) {
  auto fd = Witness();
  ASSERT_TRUE(Write(fd.get(), "keep.geo"));
  const std::string old = testenv::ReadFile("keep.geo");
  AddPoints(fd.get(), 15);

  // Files may grow to 16 bytes only: the write fails part way.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limit = saved;
  limit.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &limit);
  const bool written = Write(fd.get(), "keep.geo");
  // The limit and the handler are restored before any expectation runs, so a failed check cannot
  // leave them in force.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(written);
  EXPECT_EQ(ErrorKey(fd.get()), "UnableToWriteFile");
  // The old bytes remain and the folder holds one file, so no partial output is left beside it.
  EXPECT_EQ(testenv::ReadFile("keep.geo"), old);
  EXPECT_EQ(RegularFiles(), 1);
}

TEST_F(GeoFileTest, DuplicateNamesKeepEveryChild) {
  // A settings tree whose "GeoFile" holds extra items of repeated names.
  auto settings = NewCollection();
  ComPtr<ICollection> geo, first, second;
  settings->GetOrAddChild("GeoFile", geo.put());
  geo->Add("Note", Variant("one"));
  geo->Add("note", Variant("two"));  // replaces "one" in the file
  geo->GetOrAddChild("", first.put());
  first->put_Item(Variant("k"), Variant(1.0));
  geo->AddChild(NewCollection().get());
  geo->put_Name(3, "Extra");
  geo->Add("Tail", Variant(LONG{5}));
  geo->GetOrAddChild("", second.put());
  second->put_Item(Variant("k"), Variant(2.0));
  auto fd = NewFlowData();
  // put_Settings hands this tree to the FlowData, and Write builds the file from its "GeoFile"
  // child.
  fd->put_Settings(settings.get());
  ASSERT_TRUE(Write(fd.get(), "dup.geo"));
  const auto tree = TreeOfFile("dup.geo");
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < tree.Count(); ++i) names.push_back(tree.ItemAt(i).name);
  // The replaced "Note" keeps its first place and spelling but holds "two". Both unnamed children
  // stay separate, with k = 1.0 and k = 2.0. These five items come before the fields FlowData
  // writes.
  const std::vector<std::string> head = {"Note", "", "Extra", "Tail", ""};
  ASSERT_GE(names.size(), head.size());
  EXPECT_EQ(std::vector(names.begin(), names.begin() + 5), head);
  EXPECT_EQ(tree.GetValueAt(0), Variant("two"));
  EXPECT_EQ(tree.GetChildAt(1)->GetValueAt(0), Variant(1.0));
  EXPECT_EQ(tree.GetChildAt(4)->GetValueAt(0), Variant(2.0));
}

}  // namespace
}  // namespace tessaronlib
