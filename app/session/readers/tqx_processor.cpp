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

}  // namespace

void CTqxProcessor::Reset() noexcept {
  opened_ = false;
  root_ = nullptr;
  reset_failure_.clear();
  try {
    root_ = base_calls::Create<ICollection>(base::kClsidCollection);
  } catch (...) {
    // No collection class: the next Open fails, for this cause.
    reset_failure_ = CaughtCause();
  }
}

bool CTqxProcessor::Open(const std::string& path, IProgressSink* /*progress*/) noexcept {
  Reset();
  std::string cause = reset_failure_;
  try {
    SetFilePath(path);
    // The collection reads regular files only, within its bound; a FIFO or a device is
    // refused rather than waited on.
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (root_ && SUCCEEDED(root_->Load(path, &loaded)) && loaded) {
      opened_ = true;
      return true;
    }
  } catch (...) {
    cause = CaughtCause();
  }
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
    ComPtr<ICollection> measurement = opened_ ? FirstMeasurement() : nullptr;
    if (measurement) return BuildTable(measurement.get(), progress);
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
  ComPtr<ICollection> sample_table = FindChild(measurement, "SampleTable");
  if (!sample_table) return no_table();
  ComPtr<ICollection> columns = FindChild(sample_table.get(), "SampleStructure");
  ComPtr<ICollection> rows = FindChild(sample_table.get(), "Samples");
  if (!columns || !rows) return no_table();

  auto structure = base_calls::Create<ISampleStructure>(base::kClsidSampleStructure);
  const LONG column_count = ItemCount(columns.get());
  for (LONG i = 0; i < column_count; ++i) {
    ComPtr<ICollection> column = ChildAt(columns.get(), i);
    if (!column) return no_table();
    Check<ISampleStructure>(structure->AddColumnEx(ItemName(columns.get(), i),
                                                   TextOf(Peek(column.get(), Variant("Unit"))), 1.0,
                                                   TextOf(Peek(column.get(), Variant("Type"))), 1));
  }
  auto table = base_calls::Create<ISampleTable>(base::kClsidSampleTable);
  Check<ISampleTable>(table->SetStructure(structure.get(), "Samples"));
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
    const LONG items = ItemCount(row.get());
    for (LONG j = 0; j < items; ++j) {
      std::string name = ItemName(row.get(), j);
      auto found = columns_by_name.find(name);
      if (found == columns_by_name.end()) {
        found = columns_by_name.emplace(name, base_calls::FindColumn(table.get(), name)).first;
      }
      ISampleColumn* column = found->second.get();
      if (!column || FAILED(column->put_Value(r, Peek(row.get(), Variant(j))))) {
        DropErrorInfo();  // the refusal is answered by this reader's own error
        SetError("InvalidDataOnLine", std::to_string(r + 1), std::move(name));
        return nullptr;
      }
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
