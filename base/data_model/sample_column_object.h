// SampleColumn: one column of a Base sample table. The values live here, as a contiguous
// vector of doubles beside a vector of mask bytes (bit 0 = valid), so whole
// columns move as bulk copies; the owning table keeps every column at its row count.
// A copy of a column shares its rows until one of the two writes them: the writer then
// takes rows of its own (every Base object lives on one thread, so the count of sharers is
// exact).
#pragma once

#include "data_model/multi_dual_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/collection.h"
#include "base/sample_table.h"
#include "base/units.h"
#include "data_model/bulk_vector.h"
#include "data_model/column_type.h"
#include "units/unit_lookup.h"

namespace base {

class SampleColumn
    : public MultiDualObject<SampleColumn, DispFaces<ISampleColumn, ISampleColumn2, IColumnFormat>,
                             ISampleColumn2, IColumnFormat> {
 public:
  // A column of `rows` valid zeros.
  SampleColumn(ColumnDef def, std::size_t rows);

  // ISampleColumn
  HRESULT get_Name(std::string* out) override;
  HRESULT get_Caption(std::string* out) override;
  HRESULT put_Caption(const std::string& caption) override;
  HRESULT get_Format(IColumnFormat** out) override;
  HRESULT get_Properties(ICollection** out) override;
  HRESULT putref_Properties(ICollection* properties) override;
  HRESULT get_Count(LONG* out) override;
  HRESULT get_Value(LONG row, Variant* out) override;
  HRESULT put_Value(LONG row, const Variant& value) override;
  HRESULT get_ValueIn(LONG row, const std::string& unit, Variant* out) override;
  HRESULT put_ValueIn(LONG row, const std::string& unit, const Variant& value) override;
  HRESULT get_Valid(LONG row, VARIANT_BOOL* out) override;
  HRESULT put_Valid(LONG row, VARIANT_BOOL valid) override;
  HRESULT get_Text(LONG row, std::string* out) override;
  HRESULT GetValues(const std::string& unit, IDoubleArray** out) override;
  HRESULT PutValues(const std::string& unit, IDoubleArray* values) override;
  HRESULT SetMaskRange(LONG first, LONG count, BYTE set_bits, BYTE keep_bits) override;
  HRESULT get_BoolOption(VARIANT_BOOL* out) override;
  HRESULT put_BoolOption(VARIANT_BOOL value) override;
  HRESULT get_LongOption(LONG* out) override;
  HRESULT put_LongOption(LONG value) override;
  // ISampleColumn2
  HRESULT GetMinMax(LONG first, LONG count, double* min, double* max) override;
  HRESULT GetValidCount(LONG first, LONG count, LONG* out) override;
  HRESULT TakeValues(const std::string& unit, IDoubleArray* values) override;
  // IColumnFormat
  HRESULT get_Unit(IUnit** out) override;
  HRESULT get_DisplayUnit(IUnit** out) override;
  HRESULT putref_DisplayUnit(IUnit* unit) override;
  HRESULT put_DisplayUnitName(const std::string& name) override;
  HRESULT get_Decimals(LONG* out) override;
  HRESULT put_Decimals(LONG decimals) override;

  // For the table and its persistence.
  const ColumnDef& def() const { return def_; }
  const DoubleVector& values() const { return rows_->values; }
  const MaskVector& mask() const { return rows_->mask; }
  std::size_t size() const { return rows_->values.size(); }
  // The rows, to be written in place: this column's own, copied first (with room for `room`
  // rows) when shared (may throw std::bad_alloc).
  ColumnRows& Own(std::size_t room = 0);
  // Holds the rows of `other` (shared until either column writes them).
  void ShareRows(const SampleColumn& other) { rows_ = other.rows_; }
  // Holds `rows` (shared with whoever else holds them until one writes), of the column's
  // row count.
  void ShareRows(std::shared_ptr<ColumnRows> rows) { rows_ = std::move(rows); }
  // Grows or shrinks to `rows`; new rows are valid zeros, or left unset without `fill`.
  void Resize(std::size_t rows, bool fill = true);
  // Makes room for `rows` rows without changing the count (may throw std::bad_alloc).
  void Reserve(std::size_t rows);
  // An independent copy: definition, caption, display unit, decimals, options and a deep
  // copy of the properties; the values and masks only when `with_rows` (shared until either
  // column writes them).
  ComPtr<SampleColumn> Copy(bool with_rows) const;
  const std::string& caption() const { return caption_; }
  std::string DisplayUnitName() const;
  LONG decimals() const { return decimals_; }
  bool bool_option() const { return bool_option_; }
  LONG long_option() const { return long_option_; }
  // The property collection when one was made or given; null otherwise.
  ICollection* properties_if_any() const { return properties_.get(); }
  // Restores stored presentation; an unknown display unit is dropped.
  void Restore(std::string caption, const std::string& display_unit, LONG decimals,
               bool bool_option, LONG long_option, ComPtr<ICollection> properties);

 private:
  HRESULT CheckRow(LONG row) const;
  // Shows the values in `unit` (non-null); false, changing nothing, when the storage unit
  // does not convert into it.
  bool SetDisplayUnit(IUnit* unit);
  // The conversions storage -> `unit` and back; E_INVALIDARG when they do not exist.
  HRESULT ConversionsFor(const std::string& unit, Conversion* to, Conversion* from);
  // Checks that `values` can be read, holds one element per row and converts from `unit`:
  // its values and mask in *data and *mask, the conversion into storage in *from.
  HRESULT CheckArray(const std::string& unit, IDoubleArray* values, double** data, BYTE** mask,
                     Conversion* from);
  // Converts `n` values from an array's unit into storage (`from`), in place.
  void ToStorage(double* values, std::size_t n, const Conversion& from) const;
  Variant Present(double stored, const Conversion& to) const;
  HRESULT Store(LONG row, const Variant& value, const Conversion& from);
  std::string TextOf(double presented) const;

  // Rows of this column's own before a member writes them: a copy when they are shared, or
  // with `overwrite` (every value and mask byte is about to be written) rows of the same
  // count whose contents are undefined. Null, changing nothing, when memory runs out.
  ColumnRows* Writable(bool overwrite) noexcept;

  ColumnDef def_;
  std::shared_ptr<ColumnRows> rows_;
  std::string caption_;
  ComPtr<IUnit> display_unit_;
  Conversion to_display_, from_display_;
  LONG decimals_ = 3;
  bool bool_option_ = false;
  LONG long_option_ = 0;
  ComPtr<ICollection> properties_;
  // The last named unit asked for, so that per-row calls in one unit look it up once.
  std::string cached_unit_;
  Conversion cached_to_, cached_from_;
  bool cache_valid_ = false;
};

}  // namespace base
