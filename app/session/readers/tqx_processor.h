// CTqxProcessor: the reader of the exchange file (".tqx"), a collection file in the XML form
// that ICollection::Load reads. The first child of "Measurements" holds a "SampleTable"
// ("SampleStructure": one child per column with "Unit" and "Type"; "Samples": one child per
// row of values named by their columns), a "Collection" and plain values, which together
// make the information collection. The tree is in docs/formats.md, "Exchange file (.tqx)".
//
// The rows are most of a file. They are not kept as a tree: the collection loads the file
// with the rows of the first measurement handed on one by one (ICollectionStreamedLoad),
// and each goes straight into the table, whose rows are appended in one block when the
// first comes. The import then needs little memory beyond the file's text and the table.
#pragma once

#include <memory>

#include "session/readers/template_processor.h"

namespace tessaron {

class CTqxProcessor : public ITemplateProcessor {
 public:
  CTqxProcessor();
  ~CTqxProcessor() override;

  // Releases the loaded tree and table and starts a new, empty tree.
  void Reset() noexcept override;
  // Resets the reader, takes `path` as its file path whatever the outcome and loads the
  // file, filling the table of its rows and reporting whole percentages of them; false with
  // "UnableToOpenFile" (the path) when it is no regular file or does not load.
  bool Open(const std::string& path, IProgressSink* progress) noexcept override;
  // A new table of the first measurement: a copy of the one Open filled, or, for a file
  // whose "Samples" came without rows, the table built from the tree. Null unless the last
  // Open answered true and the file has a table: with "InvalidDataOnLine" (the 1-based row,
  // the item's name) for a row value that names no column or does not convert, else
  // "NoValidDataFound". Reports progress only for the table built from the tree.
  ComPtr<ISampleTable> GetSampleTable(IProgressSink* progress) noexcept override;
  // A deep copy of the first measurement's "Collection" with every plain value of the
  // measurement written into it under its name; null unless the last Open answered true
  // and the measurement has a "Collection".
  ComPtr<ICollection> GetInformation() noexcept override;

 private:
  // The first measurement of the loaded tree; null when there is none.
  ComPtr<ICollection> FirstMeasurement() const;
  // A table of the measurement; null after setting the error.
  ComPtr<ISampleTable> BuildTable(ICollection* measurement, IProgressSink* progress);

  class RowSink;
  ComPtr<ICollection> root_;
  std::unique_ptr<RowSink> rows_;  // the rows of the last Open, when they came one by one
  bool opened_ = false;            // the last Open answered true
  std::string reset_failure_;      // why the last Reset made no tree; empty when it made one
};

}  // namespace tessaron
