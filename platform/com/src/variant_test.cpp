/*
 * Tests Variant conversion and reference counting. ConversionTable runs every case against a
 * destination that already holds the text "unchanged". On success it checks the tag and value; on
 * failure it checks that the destination kept its old value. Plain is an IDispatch with no
 * members, and Refs reads its reference count, so the tests can count the references that copies,
 * moves, Clear and interface conversions hold. The remaining tests cover in-place conversion,
 * equality across tags, and the VariantToLong, VariantToDouble, VariantToString and VariantToBool
 * wrappers.
 */
#include "com/variant.h"

#include <gtest/gtest.h>

#include <limits>

#include "com/dispatch.h"
#include "com/object.h"

namespace {

// An IDispatch with no members, to watch reference counts.
class Plain : public ComObject<Plain, IDispatch> {
 public:
  // Every name lookup and call fails; only the object's reference count is used.
  HRESULT GetIDsOfNames(std::string_view, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, std::uint16_t, std::span<Variant>, Variant*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};

// Reads the count without changing it: after a matching AddRef, Release's return is the count held
// before the call.
ULONG Refs(IUnknown* p) {
  p->AddRef();
  return p->Release();
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each case names the source, the target tag, the expected code and, on success, the expected
// value; the failing cases leave want empty.
TEST(VariantChangeType, ConversionTable) {
  const struct {
    const char* label;
    Variant src;
    VARTYPE vt;
    HRESULT hr;
    Variant want;
  } cases[] = {
      // Empty becomes the zero of every type; null converts to null or empty only.
      {"empty->I4", Variant(), VT_I4, S_OK, Variant(0)},
      {"empty->R8", Variant(), VT_R8, S_OK, Variant(0.0)},
      {"empty->BSTR", Variant(), VT_BSTR, S_OK, Variant("")},
      {"empty->BOOL", Variant(), VT_BOOL, S_OK, Variant(false)},
      {"empty->DATE", Variant(), VT_DATE, S_OK, Variant::Date(0.0)},
      {"empty->NULL", Variant(), VT_NULL, S_OK, Variant::Null()},
      {"null->NULL", Variant::Null(), VT_NULL, S_OK, Variant::Null()},
      {"null->EMPTY", Variant::Null(), VT_EMPTY, S_OK, Variant()},
      {"null->I4", Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"null->BSTR", Variant::Null(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
      {"null->BOOL", Variant::Null(), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
      {"I4->NULL", Variant(1), VT_NULL, DISP_E_TYPEMISMATCH, {}},
      // Booleans are -1/0 as numbers and text; numbers are TRUE when non-zero.
      {"true->I4", Variant(true), VT_I4, S_OK, Variant(-1)},
      {"false->I4", Variant(false), VT_I4, S_OK, Variant(0)},
      {"true->I2", Variant(true), VT_I2, S_OK, Variant::I2(-1)},
      {"true->R8", Variant(true), VT_R8, S_OK, Variant(-1.0)},
      {"true->BSTR", Variant(true), VT_BSTR, S_OK, Variant("-1")},
      {"false->BSTR", Variant(false), VT_BSTR, S_OK, Variant("0")},
      {"true->UI1", Variant(true), VT_UI1, DISP_E_OVERFLOW, {}},
      {"I4 5->BOOL", Variant(5), VT_BOOL, S_OK, Variant(true)},
      {"I4 0->BOOL", Variant(0), VT_BOOL, S_OK, Variant(false)},
      {"R8 0.5->BOOL", Variant(0.5), VT_BOOL, S_OK, Variant(true)},
      {"R8 -0->BOOL", Variant(-0.0), VT_BOOL, S_OK, Variant(false)},
      // Doubles to integers truncate toward zero.
      {"R8 2.7->I4", Variant(2.7), VT_I4, S_OK, Variant(2)},
      {"R8 -2.7->I4", Variant(-2.7), VT_I4, S_OK, Variant(-2)},
      {"R8 -0.5->I4", Variant(-0.5), VT_I4, S_OK, Variant(0)},
      {"R8 -2.7->I2", Variant(-2.7), VT_I2, S_OK, Variant::I2(-2)},
      {"R8 -0.9->UI1", Variant(-0.9), VT_UI1, S_OK, Variant::UI1(0)},
      {"R8 255.9->UI1", Variant(255.9), VT_UI1, S_OK, Variant::UI1(255)},
      {"R8 max->I4", Variant(2147483647.9), VT_I4, S_OK, Variant(2147483647)},
      {"R8 min->I4", Variant(-2147483648.9), VT_I4, S_OK, Variant(-2147483647 - 1)},
      {"DATE->I4", Variant::Date(39288.75), VT_I4, S_OK, Variant(39288)},
      // Out of range or NaN overflows.
      {"R8 2^31->I4", Variant(2147483648.0), VT_I4, DISP_E_OVERFLOW, {}},
      {"R8 -3e9->I4", Variant(-3e9), VT_I4, DISP_E_OVERFLOW, {}},
      {"R8 NaN->I4", Variant(kNaN), VT_I4, DISP_E_OVERFLOW, {}},
      {"R8 inf->I2", Variant(std::numeric_limits<double>::infinity()), VT_I2, DISP_E_OVERFLOW, {}},
      {"R8 -1->UI1", Variant(-1.0), VT_UI1, DISP_E_OVERFLOW, {}},
      {"I4 40000->I2", Variant(40000), VT_I2, DISP_E_OVERFLOW, {}},
      {"I4 -32769->I2", Variant(-32769), VT_I2, DISP_E_OVERFLOW, {}},
      {"I4 256->UI1", Variant(256), VT_UI1, DISP_E_OVERFLOW, {}},
      {"R8 1e7->DATE", Variant(1e7), VT_DATE, DISP_E_OVERFLOW, {}},
      {"I2->I4", Variant::I2(-5), VT_I4, S_OK, Variant(-5)},
      {"UI1->R8", Variant::UI1(200), VT_R8, S_OK, Variant(200.0)},
      {"I4->DATE", Variant(2), VT_DATE, S_OK, Variant::Date(2.0)},
      {"DATE->R8", Variant::Date(39288.5), VT_R8, S_OK, Variant(39288.5)},
      // Text to numbers by the plain decimal grammar, blanks around allowed.
      {"'12.5'->R8", Variant("12.5"), VT_R8, S_OK, Variant(12.5)},
      {"' 42 '->I4", Variant(" 42 "), VT_I4, S_OK, Variant(42)},
      {"'-7.9'->I4", Variant("-7.9"), VT_I4, S_OK, Variant(-7)},
      {"'1e3'->I4", Variant("1e3"), VT_I4, S_OK, Variant(1000)},
      {"'+.5'->R8", Variant("+.5"), VT_R8, S_OK, Variant(0.5)},
      {"'3e9'->I4", Variant("3e9"), VT_I4, DISP_E_OVERFLOW, {}},
      {"'abc'->I4", Variant("abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"''->I4", Variant(""), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"'1,5'->R8", Variant("1,5"), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"'12abc'->R8", Variant("12abc"), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"'nan'->R8", Variant("nan"), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"'inf'->R8", Variant("inf"), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"'0x10'->I4", Variant("0x10"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"'abc'->BOOL", Variant("abc"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
      {"'true'->BOOL", Variant("true"), VT_BOOL, S_OK, Variant(true)},
      {"'False'->I4", Variant("False"), VT_I4, S_OK, Variant(0)},
      {"' TRUE '->I2", Variant(" TRUE "), VT_I2, S_OK, Variant::I2(-1)},
      {"'0'->BOOL", Variant("0"), VT_BOOL, S_OK, Variant(false)},
      {"'-2'->BOOL", Variant("-2"), VT_BOOL, S_OK, Variant(true)},
      // Numbers to text with '.', no grouping, the shortest text that reads back.
      {"R8 0.1->BSTR", Variant(0.1), VT_BSTR, S_OK, Variant("0.1")},
      {"R8 1e20->BSTR", Variant(1e20), VT_BSTR, S_OK, Variant("1e+20")},
      {"R8 -3->BSTR", Variant(-3.0), VT_BSTR, S_OK, Variant("-3")},
      {"R8 1234567.25->BSTR", Variant(1234567.25), VT_BSTR, S_OK, Variant("1234567.25")},
      {"I4->BSTR", Variant(-12), VT_BSTR, S_OK, Variant("-12")},
      {"I2->BSTR", Variant::I2(7), VT_BSTR, S_OK, Variant("7")},
      {"UI1->BSTR", Variant::UI1(255), VT_BSTR, S_OK, Variant("255")},
      // Dates to and from text.
      {"DATE->BSTR", Variant::Date(39288.5), VT_BSTR, S_OK, Variant("2007-07-25 12:00:00")},
      {"DATE day->BSTR", Variant::Date(2.0), VT_BSTR, S_OK, Variant("1900-01-01")},
      {"DATE neg->BSTR", Variant::Date(-1.25), VT_BSTR, S_OK, Variant("1899-12-29 06:00:00")},
      {"DATE nan->BSTR", Variant::Date(kNaN), VT_BSTR, DISP_E_OVERFLOW, {}},
      {"BSTR->DATE", Variant("2007-07-25 12:00"), VT_DATE, S_OK, Variant::Date(39288.5)},
      {"BSTR T->DATE", Variant("2007-07-25T18:00:00"), VT_DATE, S_OK, Variant::Date(39288.75)},
      {"BSTR day->DATE", Variant("1900-01-01"), VT_DATE, S_OK, Variant::Date(2.0)},
      {"BSTR num->DATE", Variant("39288.5"), VT_DATE, S_OK, Variant::Date(39288.5)},
      {"BSTR bad->DATE", Variant("2007-02-30"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
      {"BSTR date->R8", Variant("2007-07-25"), VT_R8, DISP_E_TYPEMISMATCH, {}},
      // Pointers convert only to pointers.
      {"BSTR->DISPATCH", Variant("x"), VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
      {"I4->UNKNOWN", Variant(1), VT_UNKNOWN, DISP_E_TYPEMISMATCH, {}},
      {"empty->DISPATCH", Variant(), VT_DISPATCH, S_OK, Variant(static_cast<IDispatch*>(nullptr))},
      {"null dispatch->I4",
       Variant(static_cast<IDispatch*>(nullptr)),
       VT_I4,
       DISP_E_TYPEMISMATCH,
       {}},
      {"unknown vt", Variant(1), static_cast<VARTYPE>(4), DISP_E_TYPEMISMATCH, {}},
  };
  // SCOPED_TRACE puts the case label on any failure reported inside the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Variant dest("unchanged");
    EXPECT_EQ(VariantChangeType(&dest, c.src, c.vt), c.hr);
    if (SUCCEEDED(c.hr)) {
      EXPECT_EQ(dest.vt(), c.want.vt());
      EXPECT_TRUE(dest == c.want);
    } else {
      // The failure path must not touch dest, because Convert writes into a temporary.
      EXPECT_TRUE(dest == Variant("unchanged"));  // left as it was
    }
  }
}

// The source and destination are one object: "  -3.75 " is trimmed, parsed and truncated to -3,
// and the failing text stays as it was.
TEST(VariantChangeType, InPlaceConversion) {
  Variant v("  -3.75 ");
  ASSERT_EQ(VariantChangeType(&v, v, VT_I4), S_OK);
  EXPECT_TRUE(v == Variant(-3));
  Variant w("nope");
  EXPECT_EQ(VariantChangeType(&w, w, VT_R8), DISP_E_TYPEMISMATCH);
  EXPECT_TRUE(w == Variant("nope"));
}

// Converting dispatch to unknown and back goes through QueryInterface and yields the same object
// pointer each time.
TEST(VariantChangeType, InterfacePointersConvertThroughQueryInterface) {
  ComPtr<IDispatch> obj = Plain::Create<IDispatch>();
  Variant d(obj.get());
  Variant u;
  ASSERT_EQ(VariantChangeType(&u, d, VT_UNKNOWN), S_OK);
  EXPECT_EQ(u.vt(), VT_UNKNOWN);
  EXPECT_EQ(u.punkVal(), static_cast<IUnknown*>(obj.get()));
  Variant back;
  ASSERT_EQ(VariantChangeType(&back, u, VT_DISPATCH), S_OK);
  EXPECT_EQ(back.pdispVal(), obj.get());
  // The four references belong to obj, d, u and back, one each.
  EXPECT_EQ(Refs(obj.get()), 4u);  // obj, d, u, back
  EXPECT_EQ(VariantChangeType(&back, d, VT_BSTR), DISP_E_TYPEMISMATCH);
}

// Counts: a makes 2 and the copy b makes 3; moving a into c hands the reference over, still 3; b =
// Variant(1) releases b's, 2; self-assignment keeps 2; b = c gives 3; c.Clear gives 2; leaving the
// scope destroys b and leaves only obj, so 1.
TEST(Variant, CopiesAndMovesCountReferences) {
  ComPtr<IDispatch> obj = Plain::Create<IDispatch>();
  {
    Variant a(obj.get());
    EXPECT_EQ(Refs(obj.get()), 2u);
    Variant b = a;
    EXPECT_EQ(Refs(obj.get()), 3u);
    Variant c = std::move(a);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(Refs(obj.get()), 3u);
    b = Variant(1);
    EXPECT_EQ(Refs(obj.get()), 2u);
    Variant& same = c;
    c = same;  // self-assignment keeps the reference
    EXPECT_EQ(Refs(obj.get()), 2u);
    b = c;
    EXPECT_EQ(Refs(obj.get()), 3u);
    c.Clear();
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(Refs(obj.get()), 2u);
  }
  EXPECT_EQ(Refs(obj.get()), 1u);
}

// Same value under a different tag is unequal, such as DATE 2.0 against R8 2.0; a true Variant
// stores VARIANT_TRUE.
TEST(Variant, Equality) {
  EXPECT_TRUE(Variant() == Variant());
  EXPECT_TRUE(Variant::Null() == Variant::Null());
  EXPECT_FALSE(Variant() == Variant::Null());
  EXPECT_FALSE(Variant(1) == Variant(1.0));  // types differ
  EXPECT_FALSE(Variant(1) == Variant::I2(1));
  EXPECT_TRUE(Variant("a") == Variant(std::string("a")));
  EXPECT_FALSE(Variant("a") == Variant("A"));
  EXPECT_TRUE(Variant::Date(2.0) == Variant::Date(2.0));
  EXPECT_FALSE(Variant::Date(2.0) == Variant(2.0));
  EXPECT_TRUE(Variant::FromVariantBool(VARIANT_TRUE) == Variant(true));
  EXPECT_EQ(Variant(true).boolVal(), VARIANT_TRUE);
}

// l keeps 17 after the failed conversion; boolean true becomes -1.0; the text "-1" is TRUE; null
// cannot become a boolean.
TEST(Variant, ConvenienceConversions) {
  LONG l = 0;
  EXPECT_EQ(VariantToLong(Variant("17"), &l), S_OK);
  EXPECT_EQ(l, 17);
  EXPECT_EQ(VariantToLong(Variant("x"), &l), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(l, 17);
  double d = 0;
  EXPECT_EQ(VariantToDouble(Variant(true), &d), S_OK);
  EXPECT_EQ(d, -1.0);
  std::string s;
  EXPECT_EQ(VariantToString(Variant(2.5), &s), S_OK);
  EXPECT_EQ(s, "2.5");
  VARIANT_BOOL b = VARIANT_FALSE;
  EXPECT_EQ(VariantToBool(Variant("-1"), &b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  EXPECT_EQ(VariantToBool(Variant::Null(), &b), DISP_E_TYPEMISMATCH);
}

}  // namespace
