// SampleTable: the Base::SampleTable class. Columns are SampleColumn objects kept at the
// table's row count; a name index finds a column by name in constant time.
#pragma once

#include "data_model/multi_dual_object.h"
#include "data_model/sample_column_object.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "base/collection.h"
#include "base/sample_table.h"
#include "storage/storage.h"

namespace base {

// Everything a table holds; what Clone copies and persistence stores.
struct TableContents {
  std::string name;
  std::string structure_name;
  ComPtr<ICollection> properties;  // null until asked for or given
  std::vector<ComPtr<SampleColumn>> columns;
  std::size_t rows = 0;
};

// ISampleTable and ISampleColumns both declare get_Count (rows and columns); these faces
// give the two their own names.
struct SampleTableFace : ISampleTable2 {
  HRESULT get_Count(LONG* out) final { return RowCount(out); }
  virtual HRESULT RowCount(LONG* out) = 0;
};
struct SampleColumnsFace : ISampleColumns {
  HRESULT get_Count(LONG* out) final { return ColumnCount(out); }
  virtual HRESULT ColumnCount(LONG* out) = 0;
};

class SampleTable
    : public MultiDualObject<SampleTable,
                             DispFaces<ISampleTable, ISampleTable2, ISampleColumns, ISampleLayout>,
                             SampleTableFace, SampleColumnsFace, ISampleLayout, IPersistStream> {
 public:
  SampleTable() = default;
  explicit SampleTable(TableContents contents);

  // ISampleTable
  HRESULT get_Name(std::string* out) override;
  HRESULT put_Name(const std::string& name) override;
  HRESULT RowCount(LONG* out) override;
  HRESULT get_Properties(ICollection** out) override;
  HRESULT SetStructure(ISampleStructure* structure, const std::string& name) override;
  HRESULT get_Layout(ISampleLayout** out) override;
  HRESULT AddSamples(const void* data, LONG size) override;
  HRESULT get_Sample(LONG row, ISample** out) override;
  HRESULT AddColumn(const std::string& name, const std::string& unit, ISampleColumn** out) override;
  HRESULT AddColumn2(const std::string& name, const std::string& unit,
                     ISampleColumn2** out) override;
  HRESULT Clone(LONG rows, ISampleTable** out) override;
  // ISampleTable2
  HRESULT AddRows(LONG count) override;
  HRESULT AddRowsForOverwrite(LONG count) override;
  // ISampleColumns
  HRESULT ColumnCount(LONG* out) override;
  HRESULT get_Item(const Variant& key, ISampleColumn** out) override;
  HRESULT IndexOf(const std::string& name, LONG* out) override;
  // ISampleLayout
  HRESULT get_RowSize(LONG* out) override;
  // IPersistStream
  HRESULT GetClassID(CLSID* out) override;
  HRESULT Load(IStream* stm) override;
  HRESULT Save(IStream* stm, bool clear_dirty) override;

  void* ExtraInterface(const IID& iid);

  // The column at `key` (index or name); null when none.
  SampleColumn* FindColumn(const Variant& key) const;
  const TableContents& contents() const { return contents_; }
  // A deep copy: with rows, also the name and the properties.
  TableContents CopyContents(bool with_rows) const;

 private:
  void Reindex();
  // Room in every column for `n` more rows; E_OUTOFMEMORY, changing nothing, when the rows
  // would pass the LONG range or memory runs out.
  HRESULT MakeRoom(std::size_t n);
  // AddRows, the rows valid zeros when `fill`, else unset.
  HRESULT AppendRows(LONG count, bool fill);
  ComPtr<SampleColumn> NewColumn(const std::string& name, const std::string& unit);

  TableContents contents_;
  std::unordered_map<std::string, std::size_t> index_;  // lower-case name -> first column
};

}  // namespace base
