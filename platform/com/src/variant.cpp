/*
 * Implements Variant's value semantics and its type conversions. A Variant keeps a type tag vt_
 * with separate storage: a numeric union num_, a string str_, and IUnknown and IDispatch pointers
 * on which it holds one reference each. Copies AddRef, moves hand the reference over, and Clear
 * and the destructor Release. VariantChangeType sends its work through Convert. For numeric
 * targets, Convert reduces the source to an integer-or-double Number and range-checks it; for text
 * it uses ToText; for interfaces it uses ToInterface's QueryInterface. The result is built in a
 * temporary and assigned to dest only on success, so a failure leaves dest unchanged and in-place
 * conversion works.
 */
#include "com/variant.h"

#include <cmath>
#include <type_traits>
#include <utility>

#include "com/dispatch.h"
#include "text/ascii.h"
#include "text/automation_date.h"
#include "text/number.h"

// The Variant takes its own reference and the caller keeps theirs; a null pointer still gives the
// VT_DISPATCH tag.
Variant::Variant(IDispatch* p) : vt_(VT_DISPATCH), disp_(p) {
  if (disp_) disp_->AddRef();
}

Variant::Variant(IUnknown* p) : vt_(VT_UNKNOWN), unk_(p) {
  if (unk_) unk_->AddRef();
}

// Each factory starts from a default (empty) Variant and sets only the tag and the one union
// member that the tag selects.
Variant Variant::Null() {
  Variant v;
  v.vt_ = VT_NULL;
  return v;
}

Variant Variant::I2(SHORT x) {
  Variant v;
  v.vt_ = VT_I2;
  v.num_.i = x;
  return v;
}

Variant Variant::UI1(BYTE x) {
  Variant v;
  v.vt_ = VT_UI1;
  v.num_.u = x;
  return v;
}

Variant Variant::Date(DATE x) {
  Variant v;
  v.vt_ = VT_DATE;
  v.num_.d = x;
  return v;
}

Variant::Variant(const Variant& o) { CopyFrom(o); }

// The moved-from Variant is left VT_EMPTY with null pointers, so its destructor releases nothing;
// its string is cleared because a moved-from std::string has unspecified contents.
Variant::Variant(Variant&& o) noexcept
    : vt_(std::exchange(o.vt_, VT_EMPTY)),
      num_(std::exchange(o.num_, {})),
      str_(std::move(o.str_)),
      unk_(std::exchange(o.unk_, nullptr)),
      disp_(std::exchange(o.disp_, nullptr)) {
  o.str_.clear();
}

// The copy takes its references before move assignment releases the old ones, so a pointer shared
// by both sides never drops to zero in between.
Variant& Variant::operator=(const Variant& o) {
  if (this != &o) {
    Variant copy(o);
    *this = std::move(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& o) noexcept {
  if (this == &o) return *this;
  // Take the other's state first: releasing ours may run code that touches `o`.
  IUnknown* old_unk = std::exchange(unk_, std::exchange(o.unk_, nullptr));
  IDispatch* old_disp = std::exchange(disp_, std::exchange(o.disp_, nullptr));
  vt_ = std::exchange(o.vt_, VT_EMPTY);
  num_ = std::exchange(o.num_, {});
  str_ = std::move(o.str_);
  o.str_.clear();
  // Releases come last, after every field is set, so that any code a Release runs sees this
  // Variant already holding its new value.
  if (old_unk) old_unk->Release();
  if (old_disp) old_disp->Release();
  return *this;
}

Variant::~Variant() {
  if (unk_) unk_->Release();
  if (disp_) disp_->Release();
}

// Called here only from the copy constructor, so there are no earlier references to release.
void Variant::CopyFrom(const Variant& o) {
  vt_ = o.vt_;
  num_ = o.num_;
  str_ = o.str_;
  unk_ = o.unk_;
  disp_ = o.disp_;
  if (unk_) unk_->AddRef();
  if (disp_) disp_->AddRef();
}

// The pointers are detached before release for the same reason as in move assignment.
void Variant::Clear() {
  IUnknown* unk = std::exchange(unk_, nullptr);
  IDispatch* disp = std::exchange(disp_, nullptr);
  vt_ = VT_EMPTY;
  num_ = {};
  str_.clear();
  if (unk) unk->Release();
  if (disp) disp->Release();
}

// Equal only with the same tag, so I4 1 differs from R8 1.0. Booleans compare by truth, interfaces
// by pointer identity, and doubles by ==, so a NaN is never equal to itself. Unlisted tags fall
// through to false.
bool operator==(const Variant& a, const Variant& b) {
  if (a.vt_ != b.vt_) return false;
  switch (a.vt_) {
    case VT_EMPTY:
    case VT_NULL:
      return true;
    case VT_I2:
      return a.num_.i == b.num_.i;
    case VT_I4:
      return a.num_.l == b.num_.l;
    case VT_UI1:
      return a.num_.u == b.num_.u;
    case VT_R8:
    case VT_DATE:
      return a.num_.d == b.num_.d;
    case VT_BOOL:
      return (a.num_.b != VARIANT_FALSE) == (b.num_.b != VARIANT_FALSE);
    case VT_BSTR:
      return a.str_ == b.str_;
    case VT_DISPATCH:
      return a.disp_ == b.disp_;
    case VT_UNKNOWN:
      return a.unk_ == b.unk_;
  }
  return false;
}

namespace {

// A numeric source value: an integer or a double.
struct Number {
  // Only i is meaningful when is_double is false, and only d when it is true.
  bool is_double = false;
  long long i = 0;
  double d = 0.0;
};

// An empty field counts as not digits, so a missing part of a date fails.
bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Callers pass only two or four checked digits, so the sum cannot overflow.
int ToInt(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// "YYYY-MM-DD", optionally followed by ' ' or 'T' and "HH:MM", ":SS" and ".fff".
std::optional<double> ParseDateText(std::string_view s) {
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  if (!IsDigits(s.substr(0, 4)) || !IsDigits(s.substr(5, 2)) || !IsDigits(s.substr(8, 2)))
    return std::nullopt;
  text::DateParts p;
  p.year = ToInt(s.substr(0, 4));
  p.month = ToInt(s.substr(5, 2));
  p.day = ToInt(s.substr(8, 2));
  std::string_view rest = s.substr(10);
  if (!rest.empty()) {
    if (rest[0] != ' ' && rest[0] != 'T') return std::nullopt;
    rest.remove_prefix(1);
    if (rest.size() < 5 || rest[2] != ':' || !IsDigits(rest.substr(0, 2)) ||
        !IsDigits(rest.substr(3, 2)))
      return std::nullopt;
    p.hour = ToInt(rest.substr(0, 2));
    p.minute = ToInt(rest.substr(3, 2));
    rest.remove_prefix(5);
    if (!rest.empty()) {
      if (rest[0] != ':' || rest.size() < 3 || !IsDigits(rest.substr(1, 2))) return std::nullopt;
      rest.remove_prefix(1);
      // Seconds with an optional fraction: "SS" or "SS.fff".
      if (rest.size() > 2 && (rest[2] != '.' || !IsDigits(rest.substr(3)))) return std::nullopt;
      const auto sec = text::ParseDouble(rest);
      if (!sec) return std::nullopt;
      p.second = *sec;
    }
  }
  return text::DateFromParts(p);
}

std::optional<Number> TextToNumber(std::string_view s, bool as_date) {
  const std::string_view t = text::TrimBlanks(s);
  // True is -1, matching the -1/0 convention that VT_BOOL uses everywhere else in this file.
  if (text::EqualsIgnoreCase(t, "true")) return Number{false, -1, 0.0};
  if (text::EqualsIgnoreCase(t, "false")) return Number{false, 0, 0.0};
  // Date text is tried only for a VT_DATE target; for other targets "2007-07-25" falls to
  // ParseDouble and is a type mismatch.
  if (as_date) {
    if (const auto d = ParseDateText(t)) return Number{true, 0, *d};
  }
  if (const auto d = text::ParseDouble(t)) return Number{true, 0, *d};
  return std::nullopt;
}

// Empty becomes integer zero, and VT_DATE gives its serial as a double. Null, pointers and unknown
// tags are type mismatches.
HRESULT SourceNumber(const Variant& v, bool as_date, Number* out) {
  switch (v.vt()) {
    case VT_EMPTY:
      *out = Number{};
      return S_OK;
    case VT_I2:
      *out = Number{false, v.iVal(), 0.0};
      return S_OK;
    case VT_I4:
      *out = Number{false, v.lVal(), 0.0};
      return S_OK;
    case VT_UI1:
      *out = Number{false, v.bVal(), 0.0};
      return S_OK;
    case VT_R8:
    case VT_DATE:
      *out = Number{true, 0, v.dblVal()};
      return S_OK;
    case VT_BOOL:
      *out = Number{false, v.boolVal() != VARIANT_FALSE ? -1 : 0, 0.0};
      return S_OK;
    case VT_BSTR: {
      const auto n = TextToNumber(v.bstrVal(), as_date);
      if (!n) return DISP_E_TYPEMISMATCH;
      *out = *n;
      return S_OK;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

// An integer in [lo, hi]: doubles truncate toward zero; NaN and out of range overflow.
HRESULT ToInteger(const Number& n, long long lo, long long hi, long long* out) {
  if (n.is_double) {
    if (std::isnan(n.d)) return DISP_E_OVERFLOW;
    const double t = std::trunc(n.d);
    if (!(t >= static_cast<double>(lo) && t <= static_cast<double>(hi))) return DISP_E_OVERFLOW;
    *out = static_cast<long long>(t);
    return S_OK;
  }
  if (n.i < lo || n.i > hi) return DISP_E_OVERFLOW;
  *out = n.i;
  return S_OK;
}

double ToDouble(const Number& n) { return n.is_double ? n.d : static_cast<double>(n.i); }

// "YYYY-MM-DD", with " HH:MM:SS" unless the time rounds to midnight (text::DateText).
HRESULT DateToText(double date, std::string* out) {
  auto text = text::DateText(date, text::TimeOfDay::kUnlessMidnight);
  if (!text) return DISP_E_OVERFLOW;
  *out = std::move(*text);
  return S_OK;
}

// Doubles use FormatShortest, and booleans give "-1" or "0". Null and pointer sources are
// mismatches.
HRESULT ToText(const Variant& v, std::string* out) {
  switch (v.vt()) {
    case VT_EMPTY:
      out->clear();
      return S_OK;
    case VT_I2:
      *out = std::to_string(v.iVal());
      return S_OK;
    case VT_I4:
      *out = std::to_string(v.lVal());
      return S_OK;
    case VT_UI1:
      *out = std::to_string(v.bVal());
      return S_OK;
    case VT_R8:
      *out = text::FormatShortest(v.dblVal());
      return S_OK;
    case VT_DATE:
      return DateToText(v.date(), out);
    case VT_BOOL:
      *out = v.boolVal() != VARIANT_FALSE ? "-1" : "0";
      return S_OK;
    case VT_BSTR:
      *out = v.bstrVal();
      return S_OK;
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

// An interface pointer of type I from a pointer of the same type (copied), of the other
// pointer type `other` (queried), or from empty (a null pointer).
template <class I>
HRESULT ToInterface(const Variant& src, VARTYPE other, Variant* out) {
  constexpr VARTYPE kSame = std::is_same_v<I, IDispatch> ? VT_DISPATCH : VT_UNKNOWN;
  if (src.vt() == kSame) {
    *out = src;
    return S_OK;
  }
  if (src.vt() != VT_EMPTY && src.vt() != other) return DISP_E_TYPEMISMATCH;
  IUnknown* from = src.vt() == VT_DISPATCH ? src.pdispVal() : src.punkVal();
  if (!from) {
    *out = Variant(static_cast<I*>(nullptr));
    return S_OK;
  }
  I* p = nullptr;
  // QueryInterface adds a reference and Variant(p) adds another, so one Release leaves the Variant
  // holding the only new reference.
  const HRESULT hr = from->QueryInterface(IidOf<I>(), reinterpret_cast<void**>(&p));
  // A success that returns no pointer is treated as E_NOINTERFACE.
  if (FAILED(hr) || !p) return FAILED(hr) ? hr : E_NOINTERFACE;
  *out = Variant(p);
  p->Release();
  return S_OK;
}

// An empty target always succeeds. VT_NULL accepts only empty or null sources, and a null source
// converts to nothing else.
HRESULT Convert(const Variant& src, VARTYPE vt, Variant* out) {
  if (vt == VT_EMPTY) {
    *out = Variant();
    return S_OK;
  }
  if (vt == VT_NULL) {
    if (src.vt() != VT_EMPTY && src.vt() != VT_NULL) return DISP_E_TYPEMISMATCH;
    *out = Variant::Null();
    return S_OK;
  }
  if (src.vt() == VT_NULL) return DISP_E_TYPEMISMATCH;

  switch (vt) {
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_R8:
    case VT_DATE:
    case VT_BOOL: {
      Number n;
      // The date grammar is allowed only when the target is VT_DATE.
      HRESULT hr = SourceNumber(src, vt == VT_DATE, &n);
      if (FAILED(hr)) return hr;
      long long i = 0;
      switch (vt) {
        case VT_I2:
          hr = ToInteger(n, -32768, 32767, &i);
          if (SUCCEEDED(hr)) *out = Variant::I2(static_cast<SHORT>(i));
          return hr;
        case VT_I4:
          hr = ToInteger(n, -2147483648LL, 2147483647LL, &i);
          if (SUCCEEDED(hr)) *out = Variant::I4(static_cast<LONG>(i));
          return hr;
        case VT_UI1:
          hr = ToInteger(n, 0, 255, &i);
          if (SUCCEEDED(hr)) *out = Variant::UI1(static_cast<BYTE>(i));
          return hr;
        case VT_R8:
          *out = Variant::R8(ToDouble(n));
          return S_OK;
        case VT_DATE: {
          const double d = ToDouble(n);
          // PartsFromDate rejects serials outside the calendar it can represent, such as 1e7.
          if (!text::PartsFromDate(d)) return DISP_E_OVERFLOW;
          *out = Variant::Date(d);
          return S_OK;
        }
        default:  // VT_BOOL
          *out = Variant::Bool(n.is_double ? n.d != 0.0 : n.i != 0);
          return S_OK;
      }
    }
    case VT_BSTR: {
      std::string s;
      const HRESULT hr = ToText(src, &s);
      if (FAILED(hr)) return hr;
      *out = Variant(std::move(s));
      return S_OK;
    }
    case VT_DISPATCH:
      return ToInterface<IDispatch>(src, VT_UNKNOWN, out);
    case VT_UNKNOWN:
      return ToInterface<IUnknown>(src, VT_DISPATCH, out);
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace

// When the tags already match, the source is copied; a VT_NULL to VT_NULL request takes this path
// too, and in-place requests with a matching tag do nothing.
HRESULT VariantChangeType(Variant* dest, const Variant& src, VARTYPE vt) {
  if (!dest) return E_POINTER;
  if (src.vt() == vt) {  // nothing to convert
    if (dest != &src) *dest = src;
    return S_OK;
  }
  Variant result;
  const HRESULT hr = Convert(src, vt, &result);
  if (FAILED(hr)) return hr;
  *dest = std::move(result);
  return S_OK;
}

namespace {
template <class T, class Get>
HRESULT ChangeTo(const Variant& v, VARTYPE vt, T* out, Get get) {
  if (!out) return E_POINTER;
  Variant c;
  const HRESULT hr = VariantChangeType(&c, v, vt);
  if (SUCCEEDED(hr)) *out = get(c);
  return hr;
}
}  // namespace

HRESULT VariantToLong(const Variant& v, LONG* out) {
  return ChangeTo(v, VT_I4, out, [](const Variant& c) { return c.lVal(); });
}

HRESULT VariantToDouble(const Variant& v, double* out) {
  return ChangeTo(v, VT_R8, out, [](const Variant& c) { return c.dblVal(); });
}

HRESULT VariantToString(const Variant& v, std::string* out) {
  return ChangeTo(v, VT_BSTR, out, [](const Variant& c) { return c.bstrVal(); });
}

HRESULT VariantToBool(const Variant& v, VARIANT_BOOL* out) {
  return ChangeTo(v, VT_BOOL, out, [](const Variant& c) { return c.boolVal(); });
}
