// CTFileProcessor: the reader of "T File" text files. A T file describes one discharge
// measurement as ensembles of six header lines (types 3 to 8) and bin lines, after three
// file header lines (types 0 to 2); it becomes a table of one row: the measurement's start
// time (of the first ensemble), its duration and its partial and total discharges (of the
// last complete ensemble). The layout is in docs/formats.md, "T file".
//
// Open reads the file in one pass and keeps only the file header, the first and the last
// complete ensemble: memory does not grow with the file. The reader gives no information
// collection.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "fs/file_read.h"
#include "session/readers/t_file_records.h"
#include "session/readers/template_processor.h"

namespace tessaron {

class CTFileProcessor : public ITemplateProcessor {
 public:
  // Forgets the ensembles, zeroes the file header and clears the English flag.
  void Reset() noexcept override;
  // False with "UnableToOpenFile" (the path) when `path` is no regular file that can be
  // read; the reader is then neither reset nor given the path. Otherwise the reader is
  // reset, takes the path and reads: false with "InvalidDataOnLine" (line number, the
  // line's text) at a header line of the wrong token count, with an integer beyond 32 bits
  // or a real beyond a double's range (or partial discharges whose total is), or with
  // "NoValidDataFound" when no ensemble begins or, without such a line, none is complete.
  // Progress: whole percentages of the bytes read.
  bool Open(const std::string& path, IProgressSink* progress) noexcept override;
  // The table of one row; null with "NoValidDataFound" unless the last Open answered true.
  // A start date that cannot be leaves "Time" at 0.0 and invalid, a duration below 0 or
  // beyond the span of the dates leaves "Duration" invalid; each gives a note
  // ("InvalidDateOnLine", "InvalidDurationOnLine": the path, the line number, the date or
  // the duration as text). The progress sink is not used.
  ComPtr<ISampleTable> GetSampleTable(IProgressSink* progress) noexcept override;
  // Null: T files carry no information collection.
  ComPtr<ICollection> GetInformation() noexcept override;

  // Stores the tokens of a header line of type `type` (0 to 8) into `header` (type 2) or
  // `ensemble` (3 to 8), setting the English flag when a type-8 unit text is exactly "ft".
  // Types 0 and 1 are not read. False for a wrong token count, an integer beyond 32 bits
  // or a type above 8.
  bool ParseHeaderLine(const std::vector<std::string_view>& tokens, int type, TFileHeader* header,
                       TFileEnsemble* ensemble);
  // Zeroes `bin` and, with exactly 13 finite numbers, stores them; false (a zero bin) for
  // another count or a number beyond a double's range.
  static bool ParseBinLine(const std::vector<std::string_view>& tokens, TFileBin* bin);

 private:
  bool ReadLines(fs::ReadableFile& file, IProgressSink* progress);

  TFileHeader header_;
  std::optional<TFileEnsemble> first_;  // the first complete ensemble: its time
  std::optional<TFileEnsemble> last_;   // the last complete ensemble: everything else
  bool english_ = false;                // a unit text "ft": feet, ft/s and ft^3/s
  bool opened_ = false;                 // the last Open answered true
};

}  // namespace tessaron
