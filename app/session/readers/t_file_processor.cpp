#include "session/readers/t_file_processor.h"

#include <string>

#include "common/base_calls.h"
#include "common/variant_date.h"
#include "session/readers/t_file_lines.h"

namespace tessaron {
namespace {

// The file's lengths are in feet when a unit text is "ft": metres per foot as the
// instruments count it.
constexpr double kMetresPerFoot = 1.0 / 3.28084;

constexpr int kFirstEnsembleLine = 3;  // types 3 to 8 head each ensemble
constexpr int kLastEnsembleLine = 8;
constexpr int kBinLine = 9;  // the line-type counter while bin lines follow

template <std::size_t N>
void StoreReals(const std::vector<std::string_view>& tokens, std::size_t first,
                std::array<double, N>* out) {
  for (std::size_t i = 0; i < N; ++i) (*out)[i] = TokenReal(tokens[first + i]);
}

template <std::size_t N>
bool StoreIntegers(const std::vector<std::string_view>& tokens, std::size_t first,
                   std::array<std::int32_t, N>* out) {
  for (std::size_t i = 0; i < N; ++i) {
    if (!TokenInteger(tokens[first + i], &(*out)[i])) return false;
  }
  return true;
}

template <std::size_t N>
void StoreText(std::string_view token, std::array<char, N>* out) {
  out->fill('\0');
  token = token.substr(0, N - 1);  // cut to the field; the terminator stays
  token.copy(out->data(), token.size());
}

const base_calls::ColumnSpec kColumns[] = {
    {"SampleNumber", "", "LONG"},
    {"Time", "", "VariantDate"},
    {"Duration", "s"},
    {"Area", "m2"},
    {"MeanVelocity", "m/s"},
    {"Stage", "m"},
    {"TopDischarge", "m^3/s"},
    {"MiddleDischarge", "m^3/s"},
    {"BottomDischarge", "m^3/s"},
    {"StartDischarge", "m^3/s"},
    {"EndDischarge", "m^3/s"},
    {"TotalDischarge", "m^3/s"},
    {"DMG", "m"},
};

}  // namespace

void CTFileProcessor::Reset() noexcept {
  header_ = TFileHeader{};
  first_.reset();
  last_.reset();
  english_ = false;
  opened_ = false;
}

bool CTFileProcessor::Open(const std::string& path, IProgressSink* progress) noexcept {
  opened_ = false;
  try {
    fs::ReadableFile file;
    if (!file.Open(path).ok()) {
      SetError("UnableToOpenFile", path);
      return false;
    }
    Reset();
    SetFilePath(path);
    opened_ = ReadLines(file, progress);
    return opened_;
  } catch (...) {  // no memory for a line's tokens
    SetCaughtError("NoValidDataFound");
    return false;
  }
}

bool CTFileProcessor::ReadLines(fs::ReadableFile& file, IProgressSink* progress) {
  PercentProgress percent(progress);
  percent.Report(0);
  const std::int64_t size = file.size();
  std::vector<std::string_view> tokens;
  TFileEnsemble current;
  TFileBin bin;
  std::int64_t line_number = 0;
  int type = 0;
  bool ensemble_begun = false;
  bool bad_line = false;
  std::string bad_text;
  ReadCrLfLines(
      file,
      [&](std::string_view line) {
        ++line_number;
        // A line too long for its record has no tokens: a bad header line or a zero bin.
        if (line.size() > kTFileMaxLineChars) {
          tokens.clear();
        } else {
          Tokenize(line, kTFileDelimiters, tokens);
        }
        if (type == kBinLine) {
          ParseBinLine(tokens, &bin);  // a bad bin line leaves a zero bin; reading goes on
          if (++current.bins_read >= current.bin_lines) type = kFirstEnsembleLine;
          return true;
        }
        if (type == kFirstEnsembleLine) {
          current = TFileEnsemble{};
          ensemble_begun = true;
        }
        if (!ParseHeaderLine(tokens, type, &header_, &current)) {
          bad_line = true;
          bad_text = line;
          return false;
        }
        if (type == kLastEnsembleLine) {
          if (!first_) first_ = current;
          last_ = current;
        }
        ++type;
        return true;
      },
      [&](std::int64_t read) { percent.ReportPart(read, size); });

  if (bad_line) SetError("InvalidDataOnLine", std::to_string(line_number), bad_text);
  if (!ensemble_begun || (!bad_line && !last_)) {
    SetError("NoValidDataFound");
    return false;
  }
  return !bad_line;
}

bool CTFileProcessor::ParseHeaderLine(const std::vector<std::string_view>& tokens, int type,
                                      TFileHeader* header, TFileEnsemble* ensemble) {
  const std::size_t count = tokens.size();
  switch (type) {
    case 0:
    case 1:
      return true;
    case 2:
      if (count != 7) return false;
      StoreReals(tokens, 0, &header->reals);
      return StoreIntegers(tokens, 3, &header->integers);
    case 3:
      if (count != 13) return false;
      StoreReals(tokens, 9, &ensemble->time_reals);
      return StoreIntegers(tokens, 0, &ensemble->time_integers);
    case 4:
      if (count != 12) return false;
      StoreReals(tokens, 0, &ensemble->line4);
      return true;
    case 5:
      if (count != 5) return false;
      StoreReals(tokens, 0, &ensemble->line5);
      return true;
    case 6:
      if (count != 5) return false;
      StoreReals(tokens, 0, &ensemble->line6);
      return true;
    case 7:
      if (count != 9) return false;
      StoreReals(tokens, 0, &ensemble->line7);
      return true;
    case 8:
      if (count != 6 || !TokenInteger(tokens[0], &ensemble->bin_lines)) return false;
      for (std::size_t i = 0; i < ensemble->texts.size(); ++i) {
        StoreText(tokens[1 + i], &ensemble->texts[i]);
      }
      StoreReals(tokens, 4, &ensemble->line8_reals);
      if (tokens[1] == "ft") english_ = true;
      return true;
    default:
      return false;
  }
}

bool CTFileProcessor::ParseBinLine(const std::vector<std::string_view>& tokens, TFileBin* bin) {
  bin->values.fill(0.0);
  if (tokens.size() != bin->values.size()) return false;
  StoreReals(tokens, 0, &bin->values);
  return true;
}

ComPtr<ISampleTable> CTFileProcessor::GetSampleTable(IProgressSink* /*progress*/) noexcept {
  if (!opened_ || !first_ || !last_) {
    SetError("NoValidDataFound");
    return nullptr;
  }
  try {
    const double length = english_ ? kMetresPerFoot : 1.0;
    const double volume = length * length * length;
    const TFileEnsemble& first = *first_;
    const TFileEnsemble& last = *last_;
    const auto& q = last.line7;
    const double total = q[0] + q[1] + q[2] + q[3] + q[5];
    const auto& t = first.time_integers;

    ComPtr<ISampleTable> table = base_calls::MakeTable(kColumns, 1);
    ComPtr<ISample> row;
    Check<ISampleTable>(table->get_Sample(0, row.put()));
    if (!row) throw ComError(E_POINTER, ISampleTable::kIid, "the table gave no row");
    const auto put = [&](const char* column, const Variant& value) {
      Check<ISample>(row->put_Value(Variant(column), value));
    };
    put("Time", Variant(MakeVariantDate(t[0], t[1], t[2], t[3], t[4], t[5])));
    put("Duration", Variant(static_cast<double>(header_.integers[2] / 100) + last.line5[1]));
    put("Area", Variant(100.0 * length * length));
    put("SampleNumber", Variant(LONG{last.time_integers[7]}));
    put("TopDischarge", Variant(q[1] * volume));
    put("MiddleDischarge", Variant(q[0] * volume));
    put("BottomDischarge", Variant(q[2] * volume));
    put("StartDischarge", Variant(q[3] * volume));
    put("EndDischarge", Variant(q[5] * volume));
    put("Stage", Variant(0.0));
    put("TotalDischarge", Variant(total * volume));
    put("MeanVelocity", Variant(total * length / 100.0));
    put("DMG", Variant(last.line5[4] * length));
    return table;
  } catch (...) {
    SetCaughtError("NoValidDataFound");
    return nullptr;
  }
}

ComPtr<ICollection> CTFileProcessor::GetInformation() noexcept { return nullptr; }

}  // namespace tessaron
