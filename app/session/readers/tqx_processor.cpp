#include "session/readers/tqx_processor.h"

#include <string>
#include <unordered_map>

#include "base/type_library.h"
#include "common/base_calls.h"
#include "fs/file_read.h"

namespace tessaron {
namespace {

using base_calls::FindChild;
using base_calls::ItemCount;
using base_calls::ItemName;
using base_calls::Peek;

// The child at item `index`; null when that item is a value.
ComPtr<ICollection> ChildAt(ICollection* c, LONG index) { return FindChild(c, Variant(index)); }

// A value as text ("" for a missing one); raises for a value that has no text.
std::string TextOf(const Variant& value) {
  std::string text;
  Check<ICollection>(VariantToString(value, &text));
  return text;
}

// The columns of the measurement's "SampleStructure" as a new table with no rows; null when
// the measurement has no "SampleTable" with a "SampleStructure" and a "Samples" child, or a
// column is a value. Raises when the structure refuses a column.
ComPtr<ISampleTable> EmptyTable(ICollection* measurement, ComPtr<ICollection>* rows) {
  ComPtr<ICollection> sample_table = FindChild(measurement, "SampleTable");
  if (!sample_table) return nullptr;
  ComPtr<ICollection> columns = FindChild(sample_table.get(), "SampleStructure");
  *rows = FindChild(sample_table.get(), "Samples");
  if (!columns || !*rows) return nullptr;
  auto structure = base_calls::Create<ISampleStructure>(base::kClsidSampleStructure);
  const LONG column_count = ItemCount(columns.get());
  for (LONG i = 0; i < column_count; ++i) {
    ComPtr<ICollection> column = ChildAt(columns.get(), i);
    if (!column) return nullptr;
    Check<ISampleStructure>(structure->AddColumnEx(ItemName(columns.get(), i),
                                                   TextOf(Peek(column.get(), Variant("Unit"))), 1.0,
                                                   TextOf(Peek(column.get(), Variant("Type"))), 1));
  }
  auto table = base_calls::Create<ISampleTable>(base::kClsidSampleTable);
  Check<ISampleTable>(table->SetStructure(structure.get(), "Samples"));
  return table;
}

// Fills row `r` of `table` from the row child's values, each into the column of its name
// (looked up once per name in `columns`). False, with the row value's name in `*bad`, for
// a value that names no column or that the column does not take.
bool FillRow(ISampleTable* table, ICollection* row, LONG r,
             std::unordered_map<std::string, ComPtr<ISampleColumn>>* columns, std::string* bad) {
  const LONG items = ItemCount(row);
  for (LONG j = 0; j < items; ++j) {
    std::string name = ItemName(row, j);
    auto found = columns->find(name);
    if (found == columns->end()) {
      found = columns->emplace(name, base_calls::FindColumn(table, name)).first;
    }
    ISampleColumn* column = found->second.get();
    if (!column || FAILED(column->put_Value(r, Peek(row, Variant(j))))) {
      DropErrorInfo();  // the refusal is answered by the reader's own error
      *bad = std::move(name);
      return false;
    }
  }
  return true;
}

}  // namespace

// Takes the rows of the first measurement as the collection hands them on: the table is
// made when the first comes (the rest of the tree is then loaded), its rows appended in one
// block, and each row is filled as it comes. A row that cannot be filled ends the table
// with its error; the later rows are passed over.
class CTqxProcessor::RowSink final : public ICollectionItemSink {
 public:
  RowSink(CTqxProcessor& reader, IProgressSink* progress) : reader_(reader), percent_(progress) {}

  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = iid == IUnknown::kIid || iid == ICollectionItemSink::kIid ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  // Lives as long as the reader holds it; the collection does not keep it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT TakeItem(LONG index, LONG count, const std::string& /*name*/, ICollection* child,
                   const Variant& /*value*/) noexcept override {
    try {
      if (index == 0) Begin(count);
      if (!table_ || !error_.key.empty()) return S_OK;
      std::string bad;
      if (!child) {
        Fail({"NoValidDataFound", "", "", ""});  // a row that is a value
      } else if (!FillRow(table_.get(), child, index, &columns_, &bad)) {
        Fail({"InvalidDataOnLine", std::to_string(index + 1), std::move(bad), ""});
      } else {
        percent_.ReportPart(std::int64_t{index} + 1, count);
      }
    } catch (...) {
      Fail({"NoValidDataFound", "", "", "", CaughtCause()});
    }
    return S_OK;
  }

  // The table filled, or null with the error that ended it.
  const ComPtr<ISampleTable>& table() const { return table_; }
  const ErrorRecord& error() const { return error_; }

 private:
  void Begin(LONG count) {
    ComPtr<ICollection> measurement = reader_.FirstMeasurement();
    ComPtr<ICollection> rows;
    table_ = measurement ? EmptyTable(measurement.get(), &rows) : nullptr;
    if (!table_) return Fail({"NoValidDataFound", "", "", ""});
    // Rows x row size in 64 bits: more bytes than one call takes are refused before any
    // buffer is allocated.
    base_calls::AddRows(table_.get(), count);
    percent_.Report(0);
  }
  void Fail(ErrorRecord error) {
    table_ = nullptr;
    columns_.clear();
    error_ = std::move(error);
  }

  CTqxProcessor& reader_;
  PercentProgress percent_;
  ComPtr<ISampleTable> table_;
  std::unordered_map<std::string, ComPtr<ISampleColumn>> columns_;
  ErrorRecord error_;
};

CTqxProcessor::CTqxProcessor() = default;
CTqxProcessor::~CTqxProcessor() = default;

void CTqxProcessor::Reset() noexcept {
  opened_ = false;
  rows_.reset();
  root_ = nullptr;
  reset_failure_.clear();
  try {
    root_ = base_calls::Create<ICollection>(base::kClsidCollection);
  } catch (...) {
    // No collection class: the next Open fails, for this cause.
    reset_failure_ = CaughtCause();
  }
}

bool CTqxProcessor::Open(const std::string& path, IProgressSink* progress) noexcept {
  Reset();
  std::string cause = reset_failure_;
  try {
    SetFilePath(path);
    // The collection reads regular files only, within its bound; a FIFO or a device is
    // refused rather than waited on.
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const auto streamed = QueryAs<ICollectionStreamedLoad>(root_.get());
    if (streamed) {
      rows_ = std::make_unique<RowSink>(*this, progress);
      if (FAILED(streamed->LoadStreamed(path, "Measurements/#0/SampleTable/Samples", rows_.get(),
                                        &loaded))) {
        loaded = VARIANT_FALSE;
      }
    } else if (root_ && FAILED(root_->Load(path, &loaded))) {
      loaded = VARIANT_FALSE;
    }
    if (loaded) {
      opened_ = true;
      return true;
    }
  } catch (...) {
    cause = CaughtCause();
  }
  rows_.reset();
  SetError("UnableToOpenFile", path);
  SetErrorCause(std::move(cause));
  return false;
}

ComPtr<ICollection> CTqxProcessor::FirstMeasurement() const {
  ComPtr<ICollection> measurements = root_ ? FindChild(root_.get(), "Measurements") : nullptr;
  if (!measurements || ItemCount(measurements.get()) < 1) return nullptr;
  return ChildAt(measurements.get(), 0);
}

ComPtr<ISampleTable> CTqxProcessor::GetSampleTable(IProgressSink* progress) noexcept {
  try {
    if (opened_ && rows_ && (rows_->table() || !rows_->error().key.empty())) {
      // The rows came one by one: the table Open filled, copied.
      if (rows_->table()) {
        ComPtr<ISampleTable> copy;
        Check<ISampleTable>(rows_->table()->Clone(-1, copy.put()));
        if (copy) return copy;
      } else {
        const ErrorRecord& e = rows_->error();
        SetError(e.key, e.param1, e.param2, e.param3);
        SetErrorCause(e.cause);
        return nullptr;
      }
    } else if (ComPtr<ICollection> measurement = opened_ ? FirstMeasurement() : nullptr) {
      return BuildTable(measurement.get(), progress);
    }
  } catch (...) {
    // A failed call into the tree, the structure or the table: no table.
    SetCaughtError("NoValidDataFound");
    return nullptr;
  }
  SetError("NoValidDataFound");
  return nullptr;
}

ComPtr<ISampleTable> CTqxProcessor::BuildTable(ICollection* measurement, IProgressSink* progress) {
  const auto no_table = [this] {
    SetError("NoValidDataFound");
    return ComPtr<ISampleTable>();
  };
  ComPtr<ICollection> rows;
  ComPtr<ISampleTable> table = EmptyTable(measurement, &rows);
  if (!table) return no_table();
  const LONG row_count = ItemCount(rows.get());
  // Rows x row size in 64 bits: more bytes than one call takes are refused before any
  // buffer is allocated.
  base_calls::AddRows(table.get(), row_count);

  PercentProgress percent(progress);
  percent.Report(0);
  // Each distinct item name is looked up among the table's columns once.
  std::unordered_map<std::string, ComPtr<ISampleColumn>> columns_by_name;
  for (LONG r = 0; r < row_count; ++r) {
    ComPtr<ICollection> row = ChildAt(rows.get(), r);
    if (!row) return no_table();
    std::string bad;
    if (!FillRow(table.get(), row.get(), r, &columns_by_name, &bad)) {
      SetError("InvalidDataOnLine", std::to_string(r + 1), std::move(bad));
      return nullptr;
    }
    percent.ReportPart(std::int64_t{r} + 1, row_count);
  }
  return table;
}

ComPtr<ICollection> CTqxProcessor::GetInformation() noexcept {
  try {
    ComPtr<ICollection> measurement = opened_ ? FirstMeasurement() : nullptr;
    ComPtr<ICollection> collection =
        measurement ? FindChild(measurement.get(), "Collection") : nullptr;
    if (!collection) return nullptr;
    ComPtr<ICollection> information;
    Check<ICollection>(collection->Clone(information.put()));
    if (!information) return nullptr;
    const LONG items = ItemCount(measurement.get());
    for (LONG i = 0; i < items; ++i) {
      VARIANT_BOOL is_child = VARIANT_FALSE;
      Check<ICollection>(measurement->IsCollection(Variant(i), &is_child));
      if (is_child) continue;
      base_calls::Put(information.get(), ItemName(measurement.get(), i),
                      Peek(measurement.get(), Variant(i)));
    }
    return information;
  } catch (...) {
    SetCaughtError("NoValidDataFound");
    return nullptr;
  }
}

}  // namespace tessaron
