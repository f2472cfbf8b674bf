/*
 * Implements SampleColumn. Values are kept in the column's storage unit and converted on the way
 * in and out. Value and Text use the display-unit conversions. ValueIn and the bulk calls use the
 * conversions of a named unit, cached for the last unit asked. Rows sit behind a shared pointer
 * that copies of a column may share, so each writing member first gets rows of its own through Own
 * or Writable. The dispatch tables at the end keep their ids in separate ranges for
 * MultiDualObject's lookup.
 */
#include "data_model/double_array_object.h"
#include "data_model/sample_column_object.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "base/collection.h"
#include "base/type_library.h"
#include "base/units.h"
#include "com/error_info.h"
#include "local_objects.h"
#include "text/automation_date.h"
#include "text/number.h"

namespace base {

namespace {

constexpr char kSource[] = "Base.SampleColumn";

HRESULT Fail(const std::string& what, HRESULT hr = E_INVALIDARG) {
  return ReportError(ISampleColumn::kIid, what, hr, kSource);
}

HRESULT OutOfMemory() { return Fail("not enough memory for the column's rows", E_OUTOFMEMORY); }

// std::trunc, without the library call for the values a 64-bit integer holds (the sign of a
// zero kept).
double Truncated(double v) {
  constexpr double kWhole = 4503599627370496.0;  // 2^52: every double from here on is whole
  // NaN, infinities and magnitudes of 2^52 or more take the library path. Below that the value
  // fits an int64, whose cast truncates toward zero.
  if (!(std::fabs(v) < kWhole)) return std::trunc(v);
  // copysign restores the sign the cast loses: -0.5 casts to 0 and comes back as -0.0, as
  // std::trunc gives.
  return std::copysign(static_cast<double>(static_cast<std::int64_t>(v)), v);
}

// The smallest and largest valid value of rows [begin, end), as one pass in row order
// finds them with std::min and std::max (a NaN never replaces a value; of equal values the
// first stays). Blocks of eight rows that are all valid go through eight lanes of paired
// compares without a branch per row; other rows are taken one at a time. Then, as only
// zeros of two signs compare equal yet differ, a zero found is the first valid zero of the
// rows.
struct ValidRange {
  double lo, hi;
  bool any;
};

// Reads mask bytes as whole 8-byte words, so [begin, end) must lie within both vectors. An empty
// or reversed range gives any false, with lo infinite and hi minus infinite.
ValidRange ValidRangeOf(const double* values, const std::uint8_t* mask, std::int64_t begin,
                        std::int64_t end) {
  using Pair = double __attribute__((vector_size(16)));
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Bit 0 of each of eight mask bytes. Byte order does not matter, because every byte is tested
  // for the same bit.
  constexpr std::uint64_t kAllValid = 0x0101010101010101u;
  constexpr int kPairs = 4, kBlock = 2 * kPairs;
  // Lane pair k collects rows i+2k and i+2k+1 of every all-valid block. Starting at the infinities
  // keeps an unused lane from changing the merge.
  Pair lo[kPairs], hi[kPairs];
  for (int k = 0; k < kPairs; ++k) {
    lo[k] = Pair{kInf, kInf};
    hi[k] = Pair{-kInf, -kInf};
  }
  ValidRange r{kInf, -kInf, false};
  // A NaN compares false both ways, so it never becomes lo or hi.
  const auto take = [&](std::int64_t i) {
    if (!(mask[i] & 1)) return;
    r.any = true;
    const double v = values[i];
    r.lo = v < r.lo ? v : r.lo;
    r.hi = r.hi < v ? v : r.hi;
  };
  std::int64_t i = begin;
  for (; i + kBlock <= end; i += kBlock) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, mask + i, sizeof bits);
    // One invalid row sends the whole block through take: mask bytes 1,1,0,1,1,1,1,1 give seven
    // scalar takes and one skip.
    if ((bits & kAllValid) != kAllValid) {
      for (int k = 0; k < kBlock; ++k) take(i + k);
      continue;
    }
    r.any = true;
    for (int k = 0; k < kPairs; ++k) {
      Pair v;
      std::memcpy(&v, values + i + 2 * k, sizeof v);
      // Compare and select work per element with the same strict rule as take, so an equal value
      // or a NaN never replaces a lane's value.
      lo[k] = v < lo[k] ? v : lo[k];
      hi[k] = hi[k] < v ? v : hi[k];
    }
  }
  // The tail of fewer than eight rows: for rows 0 to 18, blocks cover 0 to 15 and rows 16 to 18
  // come here.
  for (; i < end; ++i) take(i);
  // Merging the lanes after the scalar result breaks row order, which matters only for zeros of
  // opposite sign.
  for (int k = 0; k < kPairs; ++k) {
    for (int l = 0; l < 2; ++l) {
      r.lo = std::min(r.lo, lo[k][l]);
      r.hi = std::max(r.hi, hi[k][l]);
    }
  }
  // Reached only when lo or hi is a zero, and that zero came from a valid row, so the scan stops
  // inside the range.
  const auto first_zero = [&] {
    for (std::int64_t j = begin;; ++j) {
      if ((mask[j] & 1) && values[j] == 0.0) return values[j];
    }
  };
  // Take valid -0.0 in a block and +0.0 in the tail: std::min keeps the tail's +0.0, and this
  // restores -0.0, the first valid zero.
  if (r.lo == 0.0) r.lo = first_zero();
  if (r.hi == 0.0) r.hi = first_zero();
  return r;
}

// A date beyond the calendar's years shows as its number.
std::string DateText(double date) {
  // text::DateText gives no text for a date outside the calendar's years, and then the number is
  // formatted in shortest form.
  return text::DateText(date, text::TimeOfDay::kAlways).value_or(text::FormatShortest(date));
}

}  // namespace

// rows_ starts as empty rows so that size() works before Resize fills in `rows` valid zeros.
SampleColumn::SampleColumn(ColumnDef def, std::size_t rows)
    : def_(std::move(def)), rows_(std::make_shared<ColumnRows>()) {
  Resize(rows);
}

ColumnRows& SampleColumn::Own(std::size_t room) {
  // If the rows are shared, copy them into new rows that reserve the larger of `room` and the
  // current count. Other holders keep the old rows. A sole holder gets its rows back as they are,
  // with nothing reserved.
  if (rows_.use_count() > 1) {
    auto own = std::make_shared<ColumnRows>();
    own->values.reserve(std::max(room, size()));
    own->mask.reserve(std::max(room, size()));
    CopyInto(own->values, rows_->values);
    CopyInto(own->mask, rows_->mask);
    rows_ = std::move(own);
  }
  return *rows_;
}

// Uses the same sharing test as Own, but bad_alloc becomes null so COM members can answer
// E_OUTOFMEMORY. rows_ is replaced only after the new rows are complete, so a failure leaves it as
// it was.
ColumnRows* SampleColumn::Writable(bool overwrite) noexcept {
  if (rows_.use_count() == 1) return rows_.get();
  try {
    if (!overwrite) return &Own();
    // With `overwrite`, the shared contents are not copied; only rows of the same count are made,
    // since the caller writes every element next.
    auto fresh = std::make_shared<ColumnRows>();
    fresh->values.resize(size());
    fresh->mask.resize(size());
    rows_ = std::move(fresh);
    return rows_.get();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void SampleColumn::Resize(std::size_t rows, bool fill) {
  // An unchanged count returns before Own, so no shared rows are copied. Shrinking a shared column
  // still copies first.
  if (rows == size()) return;
  ColumnRows& own = Own();
  if (fill) {
    ResizeFilled(own.values, rows, 0.0);
    ResizeFilled(own.mask, rows, std::uint8_t{1});
  } else {
    own.values.resize(rows);
    own.mask.resize(rows);
  }
}

void SampleColumn::Reserve(std::size_t rows) {
  ColumnRows& own = Own(rows);
  own.values.reserve(rows);
  own.mask.reserve(rows);
}

ComPtr<SampleColumn> SampleColumn::Copy(bool with_rows) const {
  // Starts at zero rows. With `with_rows` the rows are shared, so the first write by either column
  // copies them. The named-unit cache is not copied and is rebuilt when needed.
  ComPtr<SampleColumn> c(new SampleColumn(def_, 0));
  if (with_rows) c->rows_ = rows_;
  c->caption_ = caption_;
  c->display_unit_ = display_unit_;
  c->to_display_ = to_display_;
  c->from_display_ = from_display_;
  c->decimals_ = decimals_;
  c->bool_option_ = bool_option_;
  c->long_option_ = long_option_;
  if (properties_) properties_->Clone(c->properties_.put());
  return c;
}

std::string SampleColumn::DisplayUnitName() const { return UnitName(display_unit_.get()); }

void SampleColumn::Restore(std::string caption, const std::string& display_unit, LONG decimals,
                           bool bool_option, LONG long_option, ComPtr<ICollection> properties) {
  caption_ = std::move(caption);
  // A unit no longer known is dropped, not an error of the load.
  if (!display_unit.empty()) SetDisplayUnit(FindUnit(display_unit).get());
  decimals_ = decimals;
  bool_option_ = bool_option;
  long_option_ = long_option;
  properties_ = std::move(properties);
}

HRESULT SampleColumn::CheckRow(LONG row) const {
  // Valid rows run from 0 to size()-1: with 5 rows, -1 and 5 are rejected. Store relies on its
  // callers passing this check first.
  if (row < 0 || static_cast<std::size_t>(row) >= size()) {
    return Fail("row " + std::to_string(row) + " out of range");
  }
  return S_OK;
}

HRESULT SampleColumn::ConversionsFor(const std::string& unit, Conversion* to, Conversion* from) {
  if (unit.empty() || unit == def_.unit) {
    *to = *from = Conversion{};
    return S_OK;
  }
  // Both directions must exist. A failed lookup leaves the old cache in place, while a new unit
  // replaces it, so alternating two units looks each one up on every call.
  if (!cache_valid_ || unit != cached_unit_) {
    Conversion t, f;
    if (!FindConversion(def_.unit, unit, &t) || !FindConversion(unit, def_.unit, &f)) {
      return Fail("column \"" + def_.name + "\" in \"" + def_.unit + "\" does not convert into \"" +
                  unit + "\"");
    }
    cached_unit_ = unit;
    cached_to_ = t;
    cached_from_ = f;
    cache_valid_ = true;
  }
  *to = cached_to_;
  *from = cached_from_;
  return S_OK;
}

Variant SampleColumn::Present(double stored, const Conversion& to) const {
  const double v = to.Apply(stored);
  switch (def_.type) {
    case ColumnType::kLong: {
      // Rounds with the current rounding mode, by default to nearest with ties to even (2.5 gives
      // 2). A result beyond the 32-bit range comes back as a double.
      const double r = std::nearbyint(v);
      if (r >= std::numeric_limits<LONG>::min() && r <= std::numeric_limits<LONG>::max()) {
        return Variant(static_cast<LONG>(r));
      }
      return Variant(v);
    }
    case ColumnType::kDate:
      return Variant::Date(v);
    case ColumnType::kDouble:
      break;
  }
  return Variant(v);
}

HRESULT SampleColumn::Store(LONG row, const Variant& value, const Conversion& from) {
  double v = 0.0;
  // Date columns use VariantChangeType, which accepts text as well as numbers. For other types, a
  // VT_DATE is taken as its day number and anything else goes through VariantToDouble.
  if (def_.type == ColumnType::kDate) {
    // Dates also come as text ("YYYY-MM-DD HH:MM:SS") or as plain numbers.
    Variant date;
    if (const HRESULT hr = VariantChangeType(&date, value, VT_DATE); FAILED(hr)) {
      return Fail("value does not convert to a date", hr);
    }
    v = date.date();
  } else if (value.vt() == VT_DATE) {
    v = value.date();
  } else if (const HRESULT hr = VariantToDouble(value, &v); FAILED(hr)) {
    return Fail("value does not convert to a number", hr);
  }
  // The conversion comes before the long check, so the range applies to the stored value.
  v = from.Apply(v);
  if (def_.type == ColumnType::kLong) {
    // Truncates toward zero: 2.7 stores 2 and -2.7 stores -2. A NaN fails the range test and
    // reports DISP_E_OVERFLOW.
    v = std::trunc(v);
    if (!(v >= std::numeric_limits<LONG>::min() && v <= std::numeric_limits<LONG>::max())) {
      return Fail("value out of the 32-bit range", DISP_E_OVERFLOW);
    }
  }
  // Writing one row of shared rows copies them all first. Nothing is written when that copy fails.
  ColumnRows* own = Writable(false);
  if (!own) return OutOfMemory();
  own->values[row] = v;
  return S_OK;
}

// Takes a value already converted to the display unit: dates as date and time, longs rounded with
// no decimals, doubles with the column's decimals.
std::string SampleColumn::TextOf(double presented) const {
  switch (def_.type) {
    case ColumnType::kDate:
      return DateText(presented);
    case ColumnType::kLong:
      return text::FormatFixed(std::nearbyint(presented), 0);
    case ColumnType::kDouble:
      break;
  }
  return text::FormatFixed(presented, decimals_);
}

HRESULT SampleColumn::get_Name(std::string* out) {
  if (!out) return E_POINTER;
  *out = def_.name;
  return S_OK;
}

HRESULT SampleColumn::get_Caption(std::string* out) {
  if (!out) return E_POINTER;
  *out = caption_;
  return S_OK;
}

HRESULT SampleColumn::put_Caption(const std::string& caption) {
  caption_ = caption;
  return S_OK;
}

HRESULT SampleColumn::get_Format(IColumnFormat** out) {
  if (!out) return E_POINTER;
  *out = this;
  // The Format face is this same object, so the reference is counted on the column.
  AddRef();
  return S_OK;
}

HRESULT SampleColumn::get_Properties(ICollection** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!properties_) {
    properties_ = CreateLocal<ICollection>(base::kClsidCollection);
    if (!properties_) return Fail("cannot create the property collection", E_OUTOFMEMORY);
  }
  return properties_.CopyTo(out);
}

HRESULT SampleColumn::putref_Properties(ICollection* properties) {
  properties_ = properties;  // null: a new empty one is made on the next get
  return S_OK;
}

HRESULT SampleColumn::get_Count(LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(size());
  return S_OK;
}

HRESULT SampleColumn::get_Value(LONG row, Variant* out) {
  if (!out) return E_POINTER;
  if (const HRESULT hr = CheckRow(row); FAILED(hr)) return hr;
  *out = Present(values()[row], to_display_);
  return S_OK;
}

HRESULT SampleColumn::put_Value(LONG row, const Variant& value) {
  if (const HRESULT hr = CheckRow(row); FAILED(hr)) return hr;
  return Store(row, value, from_display_);
}

HRESULT SampleColumn::get_ValueIn(LONG row, const std::string& unit, Variant* out) {
  if (!out) return E_POINTER;
  if (const HRESULT hr = CheckRow(row); FAILED(hr)) return hr;
  Conversion to, from;
  if (const HRESULT hr = ConversionsFor(unit, &to, &from); FAILED(hr)) return hr;
  *out = Present(values()[row], to);
  return S_OK;
}

HRESULT SampleColumn::put_ValueIn(LONG row, const std::string& unit, const Variant& value) {
  if (const HRESULT hr = CheckRow(row); FAILED(hr)) return hr;
  Conversion to, from;
  if (const HRESULT hr = ConversionsFor(unit, &to, &from); FAILED(hr)) return hr;
  return Store(row, value, from);
}

HRESULT SampleColumn::get_Valid(LONG row, VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  if (const HRESULT hr = CheckRow(row); FAILED(hr)) return hr;
  *out = ToVariantBool(mask()[row] & 1);
  return S_OK;
}

HRESULT SampleColumn::put_Valid(LONG row, VARIANT_BOOL valid) {
  if (const HRESULT hr = CheckRow(row); FAILED(hr)) return hr;
  ColumnRows* own = Writable(false);
  if (!own) return OutOfMemory();
  std::uint8_t& m = own->mask[row];
  // Only bit 0 changes: a mask of 6 becomes 7 when set valid and stays 6 when cleared.
  m = valid != VARIANT_FALSE ? (m | 1) : (m & ~1);
  return S_OK;
}

HRESULT SampleColumn::get_Text(LONG row, std::string* out) {
  if (!out) return E_POINTER;
  if (const HRESULT hr = CheckRow(row); FAILED(hr)) return hr;
  *out = TextOf(to_display_.Apply(values()[row]));
  return S_OK;
}

HRESULT SampleColumn::GetValues(const std::string& unit, IDoubleArray** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Conversion to, from;
  if (const HRESULT hr = ConversionsFor(unit, &to, &from); FAILED(hr)) return hr;
  const std::size_t n = size();
  // Builds a fresh converted copy: scale 1000 and offset 0 turn a stored 1.5 into 1500. Mask bytes
  // are copied whole, including the bits other than the valid one.
  DoubleVector values(n);
  const double* src = rows_->values.data();
  double* dst = values.data();
  if (to.IsIdentity()) {
    std::copy(src, src + n, dst);
  } else {
    const double s = to.scale, o = to.offset;
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] * s + o;
  }
  ComPtr<DoubleArray> array(new DoubleArray(std::move(values), CopyOf(rows_->mask)));
  *out = static_cast<IDoubleArray2*>(array.detach());
  return S_OK;
}

HRESULT SampleColumn::CheckArray(const std::string& unit, IDoubleArray* values, double** data,
                                 BYTE** mask, Conversion* from) {
  if (!values) return Fail("no value array", E_POINTER);
  LONG count = 0;
  if (FAILED(values->get_Count(&count)) || FAILED(values->DataPtr(data)) ||
      FAILED(values->MaskPtr(mask))) {
    return Fail("the value array cannot be read");
  }
  const std::size_t n = size();
  // The count must match the rows exactly, so 10 values for 12 rows fail. A negative count
  // converts to a huge size and fails too.
  if (static_cast<std::size_t>(count) != n) {
    return Fail("the array has " + std::to_string(count) + " values for " + std::to_string(n) +
                " rows");
  }
  Conversion to;
  return ConversionsFor(unit, &to, from);
}

void SampleColumn::ToStorage(double* values, std::size_t n, const Conversion& from) const {
  if (!from.IsIdentity()) {
    const double s = from.scale, o = from.offset;
    for (std::size_t i = 0; i < n; ++i) values[i] = values[i] * s + o;
  }
  // Long columns are truncated toward zero after conversion, as Store does for single values.
  if (def_.type == ColumnType::kLong) {
    for (std::size_t i = 0; i < n; ++i) values[i] = Truncated(values[i]);
  }
}

HRESULT SampleColumn::PutValues(const std::string& unit, IDoubleArray* values) {
  double* data = nullptr;
  BYTE* mask = nullptr;
  Conversion from;
  if (const HRESULT hr = CheckArray(unit, values, &data, &mask, &from); FAILED(hr)) return hr;
  const std::size_t n = size();
  // With zero rows there is nothing to write, so shared rows are not replaced.
  if (n == 0) return S_OK;
  // Shared rows are replaced without copying, since every value and mask byte is written below;
  // values are converted in place after the copy.
  ColumnRows* own = Writable(true);
  if (!own) return OutOfMemory();
  std::copy(data, data + n, own->values.data());
  ToStorage(own->values.data(), n, from);
  std::copy(mask, mask + n, own->mask.data());
  return S_OK;
}

HRESULT SampleColumn::TakeValues(const std::string& unit, IDoubleArray* values) {
  // Only a DoubleArray can give up its vectors. Any other array is copied in and then asked to
  // size itself to zero.
  auto* array = dynamic_cast<DoubleArray*>(values);
  if (!array) {
    // Another kind of array keeps its memory: its elements are copied.
    if (const HRESULT hr = PutValues(unit, values); FAILED(hr)) return hr;
    return values->Size(0);
  }
  double* data = nullptr;
  BYTE* mask = nullptr;
  Conversion from;
  if (const HRESULT hr = CheckArray(unit, values, &data, &mask, &from); FAILED(hr)) return hr;
  // The holder is allocated before Take, so running out of memory leaves the array with its
  // values.
  std::shared_ptr<ColumnRows> taken;
  try {
    taken = std::make_shared<ColumnRows>();
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
  *taken = array->Take();
  // The taken vectors are converted in place and become this column's rows. Any other holder of
  // the old rows keeps them.
  ToStorage(taken->values.data(), taken->values.size(), from);
  rows_ = std::move(taken);
  return S_OK;
}

HRESULT SampleColumn::SetMaskRange(LONG first, LONG count, BYTE set_bits, BYTE keep_bits) {
  // Computed in 64 bits so that first plus count cannot overflow a LONG. An empty range returns
  // before Writable, so nothing is copied.
  const std::int64_t end = std::int64_t{first} + count;
  if (first < 0 || count < 0 || end > static_cast<std::int64_t>(size())) {
    return Fail("mask range outside the rows");
  }
  if (count == 0) return S_OK;
  ColumnRows* own = Writable(false);
  if (!own) return OutOfMemory();
  std::uint8_t* m = own->mask.data();
  for (std::int64_t i = first; i < end; ++i) {
    // Each byte keeps the bits in keep_bits and gains set_bits: keep 0xFE with set 0 clears valid,
    // and keep 0xFF with set 1 sets it.
    m[i] = static_cast<std::uint8_t>((m[i] & keep_bits) | set_bits);
  }
  return S_OK;
}

HRESULT SampleColumn::get_BoolOption(VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = ToVariantBool(bool_option_);
  return S_OK;
}

HRESULT SampleColumn::put_BoolOption(VARIANT_BOOL value) {
  bool_option_ = value != VARIANT_FALSE;
  return S_OK;
}

HRESULT SampleColumn::get_LongOption(LONG* out) {
  if (!out) return E_POINTER;
  *out = long_option_;
  return S_OK;
}

HRESULT SampleColumn::put_LongOption(LONG value) {
  long_option_ = value;
  return S_OK;
}

HRESULT SampleColumn::GetMinMax(LONG first, LONG count, double* min, double* max) {
  if (!min || !max) return E_POINTER;
  const std::int64_t n = static_cast<std::int64_t>(size());
  // The range is clipped to the rows, not rejected: first -5 and count 10 on 3 rows scan rows 0 to
  // 2. Values stay in the storage unit.
  const std::int64_t lo_row = std::max<std::int64_t>(first, 0);
  const std::int64_t hi_row = std::min<std::int64_t>(std::int64_t{first} + count, n);
  const ValidRange range = ValidRangeOf(rows_->values.data(), rows_->mask.data(), lo_row, hi_row);
  *min = range.any ? range.lo : 0.0;
  *max = range.any ? range.hi : 0.0;
  // A range with no valid row gives 0 and 0 with S_FALSE.
  return range.any ? S_OK : S_FALSE;
}

HRESULT SampleColumn::GetValidCount(LONG first, LONG count, LONG* out) {
  if (!out) return E_POINTER;
  const std::int64_t n = static_cast<std::int64_t>(size());
  const std::int64_t lo_row = std::max<std::int64_t>(first, 0);
  const std::int64_t hi_row = std::min<std::int64_t>(std::int64_t{first} + count, n);
  const std::uint8_t* mask = rows_->mask.data();
  LONG valid = 0;
  for (std::int64_t i = lo_row; i < hi_row; ++i) valid += mask[i] & 1;
  *out = valid;
  return S_OK;
}

HRESULT SampleColumn::get_Unit(IUnit** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  *out = FindUnit(def_.unit).detach();
  return S_OK;
}

HRESULT SampleColumn::get_DisplayUnit(IUnit** out) {
  if (!out) return E_POINTER;
  return display_unit_.CopyTo(out);
}

HRESULT SampleColumn::putref_DisplayUnit(IUnit* unit) {
  if (!unit) {
    display_unit_ = nullptr;
    to_display_ = from_display_ = Conversion{};
    return S_OK;
  }
  // A unit that does not convert leaves the display unchanged, and the error is reported against
  // IColumnFormat.
  if (!SetDisplayUnit(unit)) {
    return ReportError(IColumnFormat::kIid,
                       "column \"" + def_.name + "\" in \"" + def_.unit +
                           "\" cannot be shown in \"" + UnitName(unit) + "\"",
                       E_INVALIDARG, kSource);
  }
  return S_OK;
}

bool SampleColumn::SetDisplayUnit(IUnit* unit) {
  const std::string name = UnitName(unit);
  Conversion to, from;
  // Both directions are found before anything is assigned, so a failure keeps the old unit and
  // conversions.
  if (!FindConversion(def_.unit, name, &to) || !FindConversion(name, def_.unit, &from)) {
    return false;
  }
  display_unit_ = unit;
  to_display_ = to;
  from_display_ = from;
  return true;
}

HRESULT SampleColumn::put_DisplayUnitName(const std::string& name) {
  return putref_DisplayUnit(FindUnit(name).get());
}

HRESULT SampleColumn::get_Decimals(LONG* out) {
  if (!out) return E_POINTER;
  *out = decimals_;
  return S_OK;
}

HRESULT SampleColumn::put_Decimals(LONG decimals) {
  if (decimals < 0 || decimals > 30) {
    return ReportError(IColumnFormat::kIid, "decimals outside 0 to 30", E_INVALIDARG, kSource);
  }
  decimals_ = decimals;
  return S_OK;
}

}  // namespace base

// Maps names and ids to ISampleColumn members, where a property's getter and setter share one id.
// Ids 1 to 14 stay clear of the 100 and 200 ranges, because MultiDualObject asks each table in
// turn until one knows the id.
const DispatchTable<ISampleColumn>& GetDispatchTable(ISampleColumn*) {
  static const DispatchTable<ISampleColumn> table{
      DispGet<&ISampleColumn::get_Name>("Name", 1),
      DispGet<&ISampleColumn::get_Caption>("Caption", 2),
      DispPut<&ISampleColumn::put_Caption>("Caption", 2),
      DispGet<&ISampleColumn::get_Format>("Format", 3),
      DispGet<&ISampleColumn::get_Properties>("Properties", 4),
      DispPutRef<&ISampleColumn::putref_Properties>("Properties", 4),
      DispGet<&ISampleColumn::get_Count>("Count", 5),
      DispGet<&ISampleColumn::get_Value>("Value", 6),
      DispPut<&ISampleColumn::put_Value>("Value", 6),
      DispGet<&ISampleColumn::get_ValueIn>("ValueIn", 7),
      DispPut<&ISampleColumn::put_ValueIn>("ValueIn", 7),
      DispGet<&ISampleColumn::get_Valid>("Valid", 8),
      DispPut<&ISampleColumn::put_Valid>("Valid", 8),
      DispGet<&ISampleColumn::get_Text>("Text", 9),
      DispMethod<&ISampleColumn::GetValues>("GetValues", 10),
      DispMethod<&ISampleColumn::PutValues>("PutValues", 11),
      DispMethod<&ISampleColumn::SetMaskRange>("SetMaskRange", 12),
      DispGet<&ISampleColumn::get_BoolOption>("BoolOption", 13),
      DispPut<&ISampleColumn::put_BoolOption>("BoolOption", 13),
      DispGet<&ISampleColumn::get_LongOption>("LongOption", 14),
      DispPut<&ISampleColumn::put_LongOption>("LongOption", 14),
  };
  return table;
}

const DispatchTable<ISampleColumn2>& GetDispatchTable(ISampleColumn2*) {
  static const DispatchTable<ISampleColumn2> table{
      DispMethod<&ISampleColumn2::GetMinMax>("GetMinMax", 100),
  };
  return table;
}

const DispatchTable<IColumnFormat>& GetDispatchTable(IColumnFormat*) {
  static const DispatchTable<IColumnFormat> table{
      DispGet<&IColumnFormat::get_Unit>("Unit", 200),
      DispGet<&IColumnFormat::get_DisplayUnit>("DisplayUnit", 201),
      DispPutRef<&IColumnFormat::putref_DisplayUnit>("DisplayUnit", 201),
      DispPut<&IColumnFormat::put_DisplayUnitName>("DisplayUnitName", 202),
      DispGet<&IColumnFormat::get_Decimals>("Decimals", 203),
      DispPut<&IColumnFormat::put_Decimals>("Decimals", 203),
  };
  return table;
}
