#include "session/readers/t_file_processor.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/base_calls.h"
#include "common/variant_date.h"
#include "session/readers/t_file_lines.h"
#include "text/number.h"

namespace tessaron {
namespace {

// The file's lengths are in feet when a unit text is "ft": metres per foot as the
// instruments count it.
constexpr double kMetresPerFoot = 1.0 / 3.28084;

constexpr int kFirstEnsembleLine = 3;  // types 3 to 8 head each ensemble
constexpr int kLastEnsembleLine = 8;
constexpr int kBinLine = 9;  // the line-type counter while bin lines follow

// The longest duration that can be: the span of the automation dates, from the year 100
// to 9999 (in seconds). A longer one ends past every date.
constexpr double kLongestDuration = (2958466.0 + 657434.0) * 86400.0;

// Stores the reals of `tokens` from `first`; false when one is not finite (a number beyond a
// double's range).
template <std::size_t N>
bool StoreReals(const std::vector<std::string_view>& tokens, std::size_t first,
                std::array<double, N>* out) {
  for (std::size_t i = 0; i < N; ++i) {
    (*out)[i] = TokenReal(tokens[first + i]);
    if (!std::isfinite((*out)[i])) return false;
  }
  return true;
}

// The sum of the five partial discharges of a type-7 line, the measurement's total.
double TotalDischarge(const std::array<double, 9>& q) { return q[0] + q[1] + q[2] + q[3] + q[5]; }

std::string DateText(const std::array<std::int32_t, 9>& t) {
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t[0], t[1], t[2], t[3], t[4],
                t[5]);
  return text;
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
  SetNotes({});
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
          current.time_line = line_number;
          ensemble_begun = true;
        }
        if (type == 5) current.increment_line = line_number;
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
      return count == 7 && StoreReals(tokens, 0, &header->reals) &&
             StoreIntegers(tokens, 3, &header->integers);
    case 3:
      return count == 13 && StoreReals(tokens, 9, &ensemble->time_reals) &&
             StoreIntegers(tokens, 0, &ensemble->time_integers);
    case 4:
      return count == 12 && StoreReals(tokens, 0, &ensemble->line4);
    case 5:
      return count == 5 && StoreReals(tokens, 0, &ensemble->line5);
    case 6:
      return count == 5 && StoreReals(tokens, 0, &ensemble->line6);
    case 7:
      // Finite parts whose total is not (it passes a double's range) refuse the line too.
      return count == 9 && StoreReals(tokens, 0, &ensemble->line7) &&
             std::isfinite(TotalDischarge(ensemble->line7));
    case 8:
      if (count != 6 || !TokenInteger(tokens[0], &ensemble->bin_lines)) return false;
      for (std::size_t i = 0; i < ensemble->texts.size(); ++i) {
        StoreText(tokens[1 + i], &ensemble->texts[i]);
      }
      if (!StoreReals(tokens, 4, &ensemble->line8_reals)) return false;
      if (tokens[1] == "ft") english_ = true;
      return true;
    default:
      return false;
  }
}

bool CTFileProcessor::ParseBinLine(const std::vector<std::string_view>& tokens, TFileBin* bin) {
  bin->values.fill(0.0);
  if (tokens.size() != bin->values.size() || !StoreReals(tokens, 0, &bin->values)) {
    bin->values.fill(0.0);
    return false;
  }
  return true;
}

ComPtr<ISampleTable> CTFileProcessor::GetSampleTable(IProgressSink* /*progress*/) noexcept {
  SetNotes({});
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
    const double total = TotalDischarge(q);
    const auto& t = first.time_integers;
    // A date that cannot be and a duration that cannot be are kept as invalid values, the
    // time at 0.0 as before, and named with their lines.
    const std::optional<double> time = TryMakeVariantDate(t[0], t[1], t[2], t[3], t[4], t[5]);
    const double duration = static_cast<double>(header_.integers[2] / 100) + last.line5[1];
    const bool duration_valid = duration >= 0.0 && duration <= kLongestDuration;
    std::vector<ErrorRecord> notes;
    if (!time) {
      notes.push_back(
          {"InvalidDateOnLine", GetFilePath(), std::to_string(first.time_line), DateText(t)});
    }
    if (!duration_valid) {
      notes.push_back({"InvalidDurationOnLine", GetFilePath(), std::to_string(last.increment_line),
                       text::FormatShortest(duration)});
    }

    ComPtr<ISampleTable> table = base_calls::MakeTable(kColumns, 1);
    ComPtr<ISample> row;
    Check<ISampleTable>(table->get_Sample(0, row.put()));
    if (!row) throw ComError(E_POINTER, ISampleTable::kIid, "the table gave no row");
    const auto put = [&](const char* column, const Variant& value) {
      Check<ISample>(row->put_Value(Variant(column), value));
    };
    put("Time", Variant(time.value_or(0.0)));
    put("Duration", Variant(duration));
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
    if (!time) Check<ISample>(row->put_Valid(Variant("Time"), VARIANT_FALSE));
    if (!duration_valid) Check<ISample>(row->put_Valid(Variant("Duration"), VARIANT_FALSE));
    SetNotes(std::move(notes));
    return table;
  } catch (...) {
    SetCaughtError("NoValidDataFound");
    return nullptr;
  }
}

ComPtr<ICollection> CTFileProcessor::GetInformation() noexcept { return nullptr; }

}  // namespace tessaron
