// The records of a T file and the grammar of its lines.
//
// A line splits into tokens at runs of blank, "=", "#", "/" and tab. A token is read as a
// number from its start in the system's number grammar ('.' as the decimal point, no
// locale, no nan, inf or hex); a token that does not begin with a number reads as 0 and
// what follows the number is ignored. Integer fields take a decimal integer, which must fit
// 32 bits; real fields a finite double (a number beyond its range, such as 1e999, is none).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tessaron {

inline constexpr std::string_view kTFileDelimiters = " =#/\t";
// The longest line whose tokens are read; longer lines count as lines without tokens.
inline constexpr std::size_t kTFileMaxLineChars = 259;
// The longest text field of a type-8 line; longer texts are cut to it.
inline constexpr std::size_t kTFileMaxTextChars = 11;

// Line type 2 (the file's third line).
struct TFileHeader {
  std::array<double, 3> reals{};
  std::array<std::int32_t, 4> integers{};  // [2]: the duration base in hundredths of seconds
};

// The six header lines of one ensemble, types 3 to 8, and the number of its bin lines.
struct TFileEnsemble {
  std::array<std::int32_t, 9> time_integers{};  // type 3: [0..5] date and time, [7] sample
  std::array<double, 4> time_reals{};
  std::array<double, 12> line4{};
  std::array<double, 5> line5{};  // [1] duration increment (s), [4] DMG (a length)
  std::array<double, 5> line6{};
  std::array<double, 9> line7{};  // [0] middle, [1] top, [2] bottom, [3] start, [5] end
  std::int32_t bin_lines = 0;     // type 8, token 0: N
  std::array<std::array<char, kTFileMaxTextChars + 1>, 3> texts{};  // type 8: [0] the unit
  std::array<double, 2> line8_reals{};
  std::int64_t bins_read = 0;  // bin lines that followed, counted but not kept
  std::int64_t time_line = 0;  // the file's line numbers of its type-3 and type-5 lines
  std::int64_t increment_line = 0;
};

// One bin line; all zeros when the line did not have 13 tokens.
struct TFileBin {
  std::array<double, 13> values{};
};

// Splits `line` into `tokens` (views into `line`) at runs of `delimiters`; answers the count.
std::size_t Tokenize(std::string_view line, std::string_view delimiters,
                     std::vector<std::string_view>& tokens);

// The real at the start of `token`; 0 when it does not begin with a number.
double TokenReal(std::string_view token);
// The decimal integer at the start of `token` (0 when it does not begin with one) into
// `out`; false, leaving `out`, when it does not fit 32 bits.
bool TokenInteger(std::string_view token, std::int32_t* out);

}  // namespace tessaron
