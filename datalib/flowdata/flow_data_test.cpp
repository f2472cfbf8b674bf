/*
 * Exercises the FlowData COM object end to end: its registration, the defaults of a new object,
 * distance-unit conversion of shown lengths, how out-of-range point and equation indexes are
 * treated, geometry extents by type, and late-bound calls by name and DISPID. Each test builds its
 * own object through NewFlowData, so no state carries between tests. Lengths are stored in metres;
 * the tests switch DistanceUnit and read values back to show which ones are converted. Errors are
 * read through ErrorKey, which gives the recorded key and its three parameter strings.
 */
#include <gtest/gtest.h>

#include "com/registry.h"
#include "flowdata/flow_data_test_util.h"

namespace tessaronlib {
namespace {

using testenv::ErrorKey;
using testenv::IsTrue;
using testenv::NewFlowData;

// 0.3048 m per foot, inverted.
constexpr double kFeetPerMetre = 1.0 / 0.3048;

struct MinMax {
  double x_min, x_max, y_min, y_max;
  // The defaulted comparison lets tests check a whole extent with EXPECT_EQ.
  friend bool operator==(const MinMax&, const MinMax&) = default;
};

MinMax GeometryMinMax(IFlowData* fd) {
  // Zero-initialised, so a failing call shows up as a zero extent as well as a failed expectation.
  MinMax m{};
  EXPECT_EQ(fd->GetGeometryMinMax(&m.x_min, &m.x_max, &m.y_min, &m.y_max), S_OK);
  return m;
}

TEST(FlowDataTest, Registration) {
  // The ProgID with and without a version must both resolve to the same CLSID.
  for (const char* progid : {"TessaronLib.FlowData", "TessaronLib.FlowData.1"}) {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(progid, &clsid), S_OK) << progid;
    EXPECT_EQ(clsid, kClsidFlowData);
  }
  const std::string key = "CLSID\\" + GuidToString(kClsidFlowData);
  std::string value;
  registry::GetValue(key + "\\InprocServer32", "ThreadingModel", &value);
  EXPECT_EQ(value, "Apartment");
  // value is reused: the type-library GUID read here is then the key for its version 1.0 entry.
  registry::GetValue(key + "\\TypeLib", "", &value);
  EXPECT_EQ(value, "{E1B9BDC9-F3E7-4D4D-AA68-1583E5585610}");
  registry::GetValue("TypeLib\\" + value + "\\1.0", "", &value);
  EXPECT_EQ(value, "TessaronLib");
}

TEST(FlowDataTest, NewObject) {
  auto fd = NewFlowData();
  double d;
  LONG n;
  std::string s;
  fd->get_MinStage(&d);
  // A new object uses -1 for both stage limits and for the geometry type.
  EXPECT_EQ(d, -1.0);
  fd->get_MaxStage(&d);
  EXPECT_EQ(d, -1.0);
  fd->get_GeometryType(&n);
  EXPECT_EQ(n, -1);
  fd->get_PointCount(&n);
  EXPECT_EQ(n, 0);
  fd->get_EquationCount(&n);
  EXPECT_EQ(n, 0);
  fd->get_DistanceUnit(&s);
  EXPECT_EQ(s, "m");
  // With no geometry chosen, the extent is the unit square.
  EXPECT_EQ(GeometryMinMax(fd.get()), (MinMax{0, 1, 0, 1}));
  std::vector<std::string> params;
  EXPECT_EQ(ErrorKey(fd.get(), &params), "");
  EXPECT_EQ(params, (std::vector<std::string>{"", "", ""}));
  fd->GetGeometrySummary(&s);
  EXPECT_EQ(s, "Geometry: None");
  fd->GetStageAreaEquationSummary(&s);
  EXPECT_EQ(s, "Stage-Area Equations");
  VARIANT_BOOL b;
  fd->IsGeometryOk(&b);
  EXPECT_TRUE(IsTrue(b));
  ComPtr<IDispatch> settings;
  fd->get_Settings(settings.put());
  EXPECT_TRUE(QueryAs<ICollection>(settings.get()));
}

TEST(FlowDataTest, DistanceUnitConvertsWhatIsShown) {
  auto fd = NewFlowData();
  fd->InsertPoint(0);
  fd->PutPoint(0, "", 3.0, 1.5);
  fd->put_RoundDiameter(2.0);
  fd->put_TrapezoidTop(4.0);
  fd->AddStageAreaEquation();
  fd->put_EquationStageMax(0, 1.25);
  fd->put_MinStage(0.5);
  fd->put_GeometryType(kGeometryRound);

  // After the switch, lengths read back in feet: 3 m reads as about 9.843 ft.
  ASSERT_EQ(fd->put_DistanceUnit("ft"), S_OK);
  std::string unit;
  fd->get_DistanceUnit(&unit);
  EXPECT_EQ(unit, "ft");
  double x, y, d;
  // The unit string passed to GetPoint does not change the values, which come back in the
  // DistanceUnit.
  fd->GetPoint(0, "ignored", &x, &y);
  EXPECT_NEAR(x, 3.0 * kFeetPerMetre, 1e-9);
  EXPECT_NEAR(y, 1.5 * kFeetPerMetre, 1e-9);
  fd->get_PointX(0, &d);
  EXPECT_NEAR(d, 3.0 * kFeetPerMetre, 1e-9);
  fd->get_RoundDiameter(&d);
  EXPECT_NEAR(d, 2.0 * kFeetPerMetre, 1e-9);
  fd->get_TrapezoidTop(&d);
  EXPECT_NEAR(d, 4.0 * kFeetPerMetre, 1e-9);
  fd->get_EquationStageMax(0, &d);
  EXPECT_NEAR(d, 1.25 * kFeetPerMetre, 1e-9);
  // Stage limits and the extent stay in metres.
  fd->get_MinStage(&d);
  EXPECT_EQ(d, 0.5);
  // The 2 m round section gives an extent of 0 to 2 whatever the unit.
  EXPECT_EQ(GeometryMinMax(fd.get()), (MinMax{0, 2, 0, 2}));

  // Values put in feet are stored as metres and read back as put.
  fd->put_EllipseHeight(10.0);
  fd->put_PointY(0, 6.0);
  fd->get_EllipseHeight(&d);
  EXPECT_NEAR(d, 10.0, 1e-12);
  ASSERT_EQ(fd->put_DistanceUnit("m"), S_OK);
  fd->get_EllipseHeight(&d);
  EXPECT_NEAR(d, 3.048, 1e-12);
  fd->get_PointY(0, &d);
  EXPECT_NEAR(d, 6.0 * 0.3048, 1e-12);
  fd->get_RoundDiameter(&d);
  EXPECT_NEAR(d, 2.0, 1e-12);
}

TEST(FlowDataTest, UnknownDistanceUnitChangesNothing) {
  auto fd = NewFlowData();
  fd->put_DistanceUnit("ft");
  // Rejected units fail the call and leave "ft" in place. The 1.0 put afterwards is therefore
  // taken as feet, and reads back as 0.3048 in metres.
  EXPECT_TRUE(FAILED(fd->put_DistanceUnit("furlongs-per-fortnight")));
  EXPECT_TRUE(FAILED(fd->put_DistanceUnit("kg")));
  std::string unit;
  fd->get_DistanceUnit(&unit);
  EXPECT_EQ(unit, "ft");
  fd->put_RoundDiameter(1.0);
  fd->put_DistanceUnit("m");
  double d;
  fd->get_RoundDiameter(&d);
  EXPECT_NEAR(d, 0.3048, 1e-12);
}

TEST(FlowDataTest, PointsAndTheirIndexes) {
  auto fd = NewFlowData();
  LONG n;
  double x, y;
  // With no points, the index past the end appends; the count becomes 1.
  fd->InsertPoint(5);  // past the end: appends (0, 0)
  fd->PutPoint(0, "", 1.0, 2.0);
  fd->InsertPoint(0);  // a copy of point 0 before it
  fd->get_PointCount(&n);
  ASSERT_EQ(n, 2);
  fd->GetPoint(1, "", &x, &y);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 2.0);
  VARIANT_BOOL ok;
  // This per-point check fails on an x equal to its neighbour's, unlike CheckPoints.
  fd->IsPointOk(1, &ok);
  EXPECT_FALSE(IsTrue(ok));  // equal x
  fd->CheckPoints(&ok);
  EXPECT_TRUE(IsTrue(ok));  // equal x passes the looser check
  fd->put_PointX(1, 1.5);
  fd->IsPointOk(1, &ok);
  EXPECT_TRUE(IsTrue(ok));
  fd->IsPointOk(0, &ok);
  EXPECT_TRUE(IsTrue(ok));

  // Out of range: getters answer empty values, setters change nothing.
  for (LONG bad : {-1, 2, 1000}) {
    fd->IsPointOk(bad, &ok);
    EXPECT_FALSE(IsTrue(ok));
    x = y = 7;
    EXPECT_EQ(fd->GetPoint(bad, "", &x, &y), S_OK);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    fd->get_PointY(bad, &x);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(fd->PutPoint(bad, "", 9, 9), S_OK);
    fd->put_PointX(bad, 9);
    fd->DeletePoint(bad);
  }
  // A negative index inserts nothing.
  fd->InsertPoint(-1);
  fd->get_PointCount(&n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(GeometryMinMax(fd.get()), (MinMax{0, 1, 0, 1}));  // no geometry chosen
  fd->put_GeometryType(kGeometryIrregular);
  // The extent is the minimum and maximum of the two points (1, 2) and (1.5, 2).
  EXPECT_EQ(GeometryMinMax(fd.get()), (MinMax{1.0, 1.5, 2.0, 2.0}));
  // Deleting point 0 moves the former point 1 into its place.
  fd->DeletePoint(0);
  fd->GetPoint(0, "", &x, &y);
  EXPECT_EQ(x, 1.5);
}

TEST(FlowDataTest, GeometryExtentByType) {
  auto fd = NewFlowData();
  fd->put_TrapezoidTop(4);
  fd->put_TrapezoidDepth(1.5);
  fd->put_RoundDiameter(2.5);
  fd->put_EllipseWidth(3);
  fd->put_EllipseHeight(1);
  // Type 1 gives the 4 by 1.5 top-by-depth box, 2 the 2.5 m square, and 3 the 3 by 1
  // width-by-height box. Type 0 with no points, -1 and the unknown 42 give the unit square.
  const std::pair<LONG, MinMax> cases[] = {{0, {0, 1, 0, 1}},     {1, {0, 4, 0, 1.5}},
                                           {2, {0, 2.5, 0, 2.5}}, {3, {0, 3, 0, 1}},
                                           {-1, {0, 1, 0, 1}},    {42, {0, 1, 0, 1}}};
  for (const auto& [type, expected] : cases) {
    fd->put_GeometryType(type);
    EXPECT_EQ(GeometryMinMax(fd.get()), expected) << type;
  }
  // Surveyed coordinates far beyond ±99999.9 give their true extent.
  fd->put_GeometryType(kGeometryIrregular);
  // The points are not in x order; the extent takes each coordinate's minimum and maximum.
  const SectionPoint pts[] = {{612010.25, 150103}, {612000.5, 150100.5}, {612020, 150104}};
  for (LONG i = 0; i < 3; ++i) {
    fd->InsertPoint(i);
    fd->PutPoint(i, "", pts[i].x, pts[i].y);
  }
  EXPECT_EQ(GeometryMinMax(fd.get()), (MinMax{612000.5, 612020, 150100.5, 150104}));
  VARIANT_BOOL reset;
  // Resetting clears the type back to -1 but keeps the dimensions.
  fd->ResetGeometry(&reset);
  EXPECT_TRUE(IsTrue(reset));
  LONG type;
  fd->get_GeometryType(&type);
  EXPECT_EQ(type, -1);
  fd->put_GeometryType(kGeometryTrapezoid);  // the old dimensions come back
  EXPECT_EQ(GeometryMinMax(fd.get()), (MinMax{0, 4, 0, 1.5}));
}

TEST(FlowDataTest, EquationMembers) {
  auto fd = NewFlowData();
  fd->AddStageAreaEquation();
  double a, b, c;
  BYTE type = 9;
  // A new equation is quadratic (type 0) with parameters 1, 1, 0, power parameters 1, 0, 1, and
  // stages 0 to 0.
  fd->GetQuadraticParameters(0, &a, &b, &c);
  EXPECT_EQ(std::vector({a, b, c}), std::vector({1.0, 1.0, 0.0}));
  fd->GetPowerParameters(0, &a, &b, &c);
  EXPECT_EQ(std::vector({a, b, c}), std::vector({1.0, 0.0, 1.0}));
  fd->get_EquationType(0, &type);
  EXPECT_EQ(type, 0);
  fd->get_EquationStageMin(0, &a);
  fd->get_EquationStageMax(0, &b);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 0.0);

  fd->PutQuadraticParameters(0, 2, 3, 4);
  fd->PutPowerParameters(0, 5, 6, 7);
  fd->put_EquationType(0, 1);
  // The type is not range-checked.
  fd->put_EquationType(0, 200);  // stored unchanged
  fd->get_EquationType(0, &type);
  EXPECT_EQ(type, 200);
  fd->GetQuadraticParameters(0, &a, &b, &c);
  EXPECT_EQ(std::vector({a, b, c}), std::vector({2.0, 3.0, 4.0}));
  fd->GetPowerParameters(0, &a, &b, &c);
  EXPECT_EQ(std::vector({a, b, c}), std::vector({5.0, 6.0, 7.0}));

  // Setters ignore these indexes, and getters answer zeros or an empty string.
  for (LONG bad : {-1, 1}) {
    fd->PutQuadraticParameters(bad, 9, 9, 9);
    fd->put_EquationStageMin(bad, 9);
    fd->GetQuadraticParameters(bad, &a, &b, &c);
    EXPECT_EQ(std::vector({a, b, c}), std::vector({0.0, 0.0, 0.0}));
    fd->get_EquationStageMin(bad, &a);
    EXPECT_EQ(a, 0.0);
    std::string text = "x";
    fd->get_EquationString(bad, &text);
    EXPECT_EQ(text, "");
    fd->DeleteStageAreaEquation(bad);
  }
  LONG n;
  fd->get_EquationCount(&n);
  EXPECT_EQ(n, 1);
  fd->AddStageAreaEquation();
  // The first equation, with its quadratic parameters 2, 3, 4, is gone. The new one, with its
  // default 1, now sits at index 0.
  fd->DeleteStageAreaEquation(0);
  fd->GetQuadraticParameters(0, &a, &b, &c);
  EXPECT_EQ(a, 1.0);  // the second, new equation moved up
  VARIANT_BOOL reset;
  fd->ResetEquations(&reset);
  EXPECT_TRUE(IsTrue(reset));
  fd->get_EquationCount(&n);
  EXPECT_EQ(n, 0);
}

TEST(FlowDataTest, DispatchByNameAndIdentifier) {
  auto fd = NewFlowData();
  auto disp = QueryAs<IDispatch>(fd.get());
  ASSERT_TRUE(disp);
  // Names map to fixed DISPIDs, with gaps between them.
  const std::pair<const char*, DISPID> ids[] = {
      {"GetPoint", 1},        {"PointCount", 2},      {"GetGeometryMinMax", 3}, {"MinStage", 5},
      {"ReadFromGeoFile", 8}, {"EquationString", 25}, {"Settings", 37},         {"Error", 45},
      {"PutPoint", 46},       {"DistanceUnit", 47},   {"PutFlowEquation", 51}};
  for (const auto& [name, id] : ids) {
    DISPID got = 0;
    EXPECT_EQ(disp->GetIDsOfNames(name, &got), S_OK) << name;
    EXPECT_EQ(got, id) << name;
  }
  Variant result;
  // DISPID 4 lies in a gap and names no member.
  EXPECT_EQ(disp->Invoke(4, DISPATCH_METHOD, {}, &result), DISP_E_MEMBERNOTFOUND);

  std::vector<Variant> put = {Variant(2.5)};
  // DISPID 6 is a property whose put value comes back unchanged from a get.
  ASSERT_EQ(disp->Invoke(6, DISPATCH_PROPERTYPUT, put, nullptr), S_OK);
  ASSERT_EQ(disp->Invoke(6, DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(result, Variant(2.5));

  std::vector<Variant> first = {Variant(LONG{0})};
  // DISPID 11 is called with index 0 before PutPoint (46) writes point 0. Its arguments are index,
  // unit, X and Y.
  ASSERT_EQ(disp->Invoke(11, DISPATCH_METHOD, first, nullptr), S_OK);
  std::vector<Variant> point = {Variant(LONG{0}), Variant("m"), Variant(4.0), Variant(-1.0)};
  ASSERT_EQ(disp->Invoke(46, DISPATCH_METHOD, point, nullptr), S_OK);
  // The trailing out parameter (Y) is the call's result; X comes back in its slot.
  std::vector<Variant> get = {Variant(LONG{0}), Variant(""), Variant()};
  ASSERT_EQ(disp->Invoke(1, DISPATCH_METHOD, get, &result), S_OK);
  EXPECT_EQ(get[2], Variant(4.0));
  EXPECT_EQ(result, Variant(-1.0));

  disp->Invoke(22, DISPATCH_METHOD, {}, nullptr);  // an equation 0..0 fails its check
  // DISPID 27 answers false. The Error property (45) then holds the key, with the 1-based equation
  // number in the first slot.
  ASSERT_EQ(disp->Invoke(27, DISPATCH_METHOD, {}, &result), S_OK);
  EXPECT_EQ(result, Variant(false));
  std::vector<Variant> error(3);
  ASSERT_EQ(disp->Invoke(45, DISPATCH_PROPERTYGET, error, &result), S_OK);
  EXPECT_EQ(result, Variant("EquationErrorMinMaxStage"));
  EXPECT_EQ(error[0], Variant("1"));
}

}  // namespace
}  // namespace tessaronlib
