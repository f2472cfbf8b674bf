// Variant: the automation value type (empty, null, I2, I4, UI1, R8, date, string, bool,
// dispatch, unknown) and its locale-free conversions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/types.h"
#include "com/unknown.h"

struct IDispatch;

enum VARTYPE : std::uint16_t {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_UNKNOWN = 13,
  VT_UI1 = 17,
};

class Variant {
 public:
  Variant() = default;  // VT_EMPTY
  Variant(LONG v) : vt_(VT_I4) { num_.l = v; }
  Variant(double v) : vt_(VT_R8) { num_.d = v; }
  Variant(bool v) : vt_(VT_BOOL) { num_.b = ToVariantBool(v); }
  Variant(std::string v) : vt_(VT_BSTR), str_(std::move(v)) {}
  Variant(std::string_view v) : vt_(VT_BSTR), str_(v) {}
  Variant(const char* v) : vt_(VT_BSTR), str_(v) {}
  // An interface pointer, AddRef'ed; a null pointer still has the pointer type.
  Variant(IDispatch* p);
  Variant(IUnknown* p);

  static Variant Null();
  static Variant I2(SHORT v);
  static Variant I4(LONG v) { return Variant(v); }
  static Variant UI1(BYTE v);
  static Variant R8(double v) { return Variant(v); }
  static Variant Date(DATE v);
  static Variant Bool(bool v) { return Variant(v); }
  static Variant FromVariantBool(VARIANT_BOOL v) { return Variant(v != VARIANT_FALSE); }
  static Variant Str(std::string v) { return Variant(std::move(v)); }

  Variant(const Variant& o);
  Variant(Variant&& o) noexcept;
  Variant& operator=(const Variant& o);
  Variant& operator=(Variant&& o) noexcept;
  ~Variant();

  VARTYPE vt() const { return vt_; }
  bool IsEmpty() const { return vt_ == VT_EMPTY; }
  bool IsNull() const { return vt_ == VT_NULL; }

  // Raw accessors; each is meaningful only for its own type.
  SHORT iVal() const { return num_.i; }
  LONG lVal() const { return num_.l; }
  BYTE bVal() const { return num_.u; }
  double dblVal() const { return num_.d; }
  DATE date() const { return num_.d; }
  VARIANT_BOOL boolVal() const { return num_.b; }
  const std::string& bstrVal() const { return str_; }
  IDispatch* pdispVal() const { return vt_ == VT_DISPATCH ? disp_ : nullptr; }
  IUnknown* punkVal() const { return vt_ == VT_UNKNOWN ? unk_ : nullptr; }

  void Clear();

  friend bool operator==(const Variant& a, const Variant& b);

 private:
  void CopyFrom(const Variant& o);

  VARTYPE vt_ = VT_EMPTY;
  union {
    SHORT i;
    LONG l;
    BYTE u;
    double d;
    VARIANT_BOOL b;
  } num_{};
  std::string str_;
  IUnknown* unk_ = nullptr;
  IDispatch* disp_ = nullptr;
};

// Converts `src` into type `vt` by the automation rules, without the user's locale:
// - empty becomes 0, "", FALSE or a null pointer; null converts only to null or empty
//   (else DISP_E_TYPEMISMATCH);
// - numbers to text with '.', no grouping, shortest text that reads back the same double;
//   booleans to text as "-1"/"0"; dates to text as "YYYY-MM-DD[ HH:MM:SS]";
// - text to numbers by the plain decimal grammar (surrounding blanks allowed; "true"/"false"
//   read as booleans too); anything else is DISP_E_TYPEMISMATCH;
// - doubles to integers truncate toward zero; out of range (or NaN) is DISP_E_OVERFLOW;
// - booleans are -1/0 as numbers; numbers are TRUE when non-zero;
// - interface pointers convert only to each other (through QueryInterface).
// On failure *dest is left unchanged.
HRESULT VariantChangeType(Variant* dest, const Variant& src, VARTYPE vt);

// Convenience conversions; each answers the HRESULT of VariantChangeType.
HRESULT VariantToLong(const Variant& v, LONG* out);
HRESULT VariantToDouble(const Variant& v, double* out);
HRESULT VariantToString(const Variant& v, std::string* out);
HRESULT VariantToBool(const Variant& v, VARIANT_BOOL* out);
