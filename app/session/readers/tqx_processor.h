// CTqxProcessor: the reader of the exchange file (".tqx"), a collection file in the XML form
// that ICollection::Load reads. The reader loads the whole tree and walks it: the first
// child of "Measurements" holds a "SampleTable" ("SampleStructure": one child per column
// with "Unit" and "Type"; "Samples": one child per row of values named by their columns), a
// "Collection" and plain values, which together make the information collection. The tree
// is in docs/formats.md, "Exchange file (.tqx)".
#pragma once

#include "session/readers/template_processor.h"

namespace tessaron {

class CTqxProcessor : public ITemplateProcessor {
 public:
  // Releases the loaded tree and starts a new, empty one.
  void Reset() noexcept override;
  // Resets the reader, takes `path` as its file path whatever the outcome and loads the
  // file; false with "UnableToOpenFile" (the path) when it is no regular file or does not
  // load. The progress sink is not used.
  bool Open(const std::string& path, IProgressSink* progress) noexcept override;
  // A new table of the first measurement, its rows appended in one block and filled in
  // order, reporting whole percentages of the rows. Null unless the last Open answered true
  // and the tree has a table: with "InvalidDataOnLine" (the 1-based row, the item's name)
  // for a row value that names no column or does not convert, else "NoValidDataFound".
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

  ComPtr<ICollection> root_;
  bool opened_ = false;        // the last Open answered true
  std::string reset_failure_;  // why the last Reset made no tree; empty when it made one
};

}  // namespace tessaron
