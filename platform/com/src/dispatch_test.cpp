/*
 * Exercises the dispatch table that turns IDispatch calls into calls on a dual interface. Gauge
 * implements IGauge on DualObject, and the table below maps names and DISPIDs to its members. The
 * tests drive it only through IDispatch, checking name lookup, argument conversion, result
 * handling and the error codes for bad calls.
 */
#include <gtest/gtest.h>

#include "com/dispatch_table.h"
#include "com/object.h"

namespace {

struct IGauge : IDispatch {
  static constexpr IID kIid = MakeGuid("{3D1F5A60-7C2B-4E8D-9F10-2A3B4C5D6E70}");
  virtual HRESULT get_Level(double* out) = 0;
  virtual HRESULT put_Level(double v) = 0;
  virtual HRESULT get_Active(VARIANT_BOOL* out) = 0;
  virtual HRESULT Describe(std::string_view prefix, SHORT digits, BYTE flags, std::string* out) = 0;
  virtual HRESULT Echo(const Variant& v, Variant* out) = 0;
  virtual HRESULT Attach(IGauge* other, LONG* count) = 0;
  virtual HRESULT Reset() = 0;
};

// Holds a level and a count of attached gauges; Active reports whether the level is above zero.
class Gauge : public DualObject<Gauge, IGauge> {
 public:
  HRESULT get_Level(double* out) override {
    *out = level_;
    return S_OK;
  }
  HRESULT put_Level(double v) override {
    level_ = v;
    return S_OK;
  }
  HRESULT get_Active(VARIANT_BOOL* out) override {
    *out = ToVariantBool(level_ > 0);
    return S_OK;
  }
  HRESULT Describe(std::string_view prefix, SHORT digits, BYTE flags, std::string* out) override {
    *out = std::string(prefix) + ":" + std::to_string(digits) + ":" + std::to_string(flags);
    return S_OK;
  }
  HRESULT Echo(const Variant& v, Variant* out) override {
    *out = v;
    return S_OK;
  }
  HRESULT Attach(IGauge* other, LONG* count) override {
    // A null other leaves the count unchanged but still reports it.
    if (other) ++attached_;
    *count = attached_;
    return S_OK;
  }
  HRESULT Reset() override {
    level_ = 0;
    return S_OK;
  }

 private:
  double level_ = 0;
  LONG attached_ = 0;
};

}  // namespace

// The IGauge* argument is never read; it only selects this overload by type, and the
// function-local static builds the table once, on the first call.
const DispatchTable<IGauge>& GetDispatchTable(IGauge*) {
  // Level's getter and setter share DISPID 0 and are told apart by the invoke flags; DISPIDs 1 to
  // 6 are not used.
  static const DispatchTable<IGauge> table{
      DispGet<&IGauge::get_Level>("Level", 0),   DispPut<&IGauge::put_Level>("Level", 0),
      DispGet<&IGauge::get_Active>("Active", 7), DispMethod<&IGauge::Describe>("Describe", 8),
      DispMethod<&IGauge::Echo>("Echo", 9),      DispMethod<&IGauge::Attach>("Attach", 10),
      DispMethod<&IGauge::Reset>("Reset", 11),
  };
  return table;
}

namespace {

TEST(DispatchTable, NamesIgnoreAsciiCase) {
  ComPtr<IDispatch> g = Gauge::Create<IDispatch>();
  DISPID id = 0;
  // Name lookup ignores ASCII case, so "dEsCrIbE" finds Describe's DISPID 8.
  EXPECT_EQ(g->GetIDsOfNames("dEsCrIbE", &id), S_OK);
  EXPECT_EQ(id, 8);
  EXPECT_EQ(g->GetIDsOfNames("Level", &id), S_OK);
  EXPECT_EQ(id, 0);
  // Only whole names match: a longer name is unknown, and the out DISPID is set to DISPID_UNKNOWN
  // rather than left as it was.
  EXPECT_EQ(g->GetIDsOfNames("Levels", &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
  EXPECT_EQ(g->GetIDsOfNames("Level", nullptr), E_POINTER);
}

TEST(DispatchTable, PropertiesAndMethods) {
  ComPtr<IDispatch> g = Gauge::Create<IDispatch>();
  // The string "2.5" is converted to put_Level's double parameter.
  std::vector<Variant> level = {Variant("2.5")};
  ASSERT_EQ(g->Invoke(0, DISPATCH_PROPERTYPUT, level, nullptr), S_OK);
  Variant r;
  // Script hosts ask for a property with both flags.
  ASSERT_EQ(g->Invoke(0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &r), S_OK);
  EXPECT_TRUE(r == Variant(2.5));
  ASSERT_EQ(g->Invoke(7, DISPATCH_PROPERTYGET, {}, &r), S_OK);
  EXPECT_TRUE(r == Variant(true));
  ASSERT_EQ(g->Invoke(7, DISPATCH_METHOD, {}, &r), S_OK);  // a get called as a method
  EXPECT_TRUE(r == Variant(true));

  // Each argument converts to its parameter: 7 to the string_view prefix as "7", 3.9 to SHORT as
  // 3, and "200" to BYTE as 200; the trailing std::string* out parameter comes back as the result.
  std::vector<Variant> describe = {Variant(7), Variant(3.9), Variant("200")};
  ASSERT_EQ(g->Invoke(8, DISPATCH_METHOD, describe, &r), S_OK);
  EXPECT_TRUE(r == Variant("7:3:200"));
  describe[2] = Variant(300);
  // 300 does not fit in a BYTE, so the call fails with DISP_E_OVERFLOW.
  EXPECT_EQ(g->Invoke(8, DISPATCH_METHOD, describe, &r), DISP_E_OVERFLOW);

  std::vector<Variant> echo = {Variant::Null()};
  ASSERT_EQ(g->Invoke(9, DISPATCH_METHOD, echo, &r), S_OK);
  EXPECT_TRUE(r.IsNull());

  // A null result is accepted both for a method with no out parameter and for a property get.
  ASSERT_EQ(g->Invoke(11, DISPATCH_METHOD, {}, nullptr), S_OK);  // result not wanted
  ASSERT_EQ(g->Invoke(0, DISPATCH_PROPERTYGET, {}, nullptr), S_OK);
  // Reset has only a method entry, so a put on its DISPID finds no member.
  EXPECT_EQ(g->Invoke(11, DISPATCH_PROPERTYPUT, echo, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST(DispatchTable, InterfaceArguments) {
  ComPtr<IDispatch> g = Gauge::Create<IDispatch>();
  ComPtr<IDispatch> other = Gauge::Create<IDispatch>();
  Variant r;
  // An IDispatch* variant converts to the IGauge* parameter, and Attach's count comes back as the
  // result: 1.
  std::vector<Variant> args = {Variant(other.get())};
  ASSERT_EQ(g->Invoke(10, DISPATCH_METHOD, args, &r), S_OK);
  EXPECT_TRUE(r == Variant(1));
  // An IUnknown* variant converts too, which raises the count to 2.
  args[0] = Variant(static_cast<IUnknown*>(other.get()));
  ASSERT_EQ(g->Invoke(10, DISPATCH_METHOD, args, &r), S_OK);
  EXPECT_TRUE(r == Variant(2));
  args[0] = Variant();  // empty is a null pointer
  ASSERT_EQ(g->Invoke(10, DISPATCH_METHOD, args, &r), S_OK);
  EXPECT_TRUE(r == Variant(2));
  // A variant holding a number cannot become an interface pointer.
  args[0] = Variant(5);
  EXPECT_EQ(g->Invoke(10, DISPATCH_METHOD, args, &r), DISP_E_TYPEMISMATCH);
}

TEST(DispatchTable, InvokeByNameNeedsAnObject) {
  // A null object is refused before any name lookup.
  EXPECT_EQ(InvokeByName(nullptr, "Level", DISPATCH_PROPERTYGET, {}, nullptr), E_POINTER);
}

}  // namespace
