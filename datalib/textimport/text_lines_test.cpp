/*
 * Checks the line cutting of TextLines::FromBytes under LF and CR LF line ends, its refusal of
 * zero bytes before the end, FileBytes::Read with a line bound (including lines that cross its 8
 * MiB reading blocks), and the marking of lines that are not UTF-8. Each case builds its bytes in
 * memory; only the bound test writes files, through testenv::WriteFile.
 */
#include "textimport/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_env.h"

namespace tessaronlib {
namespace {

// Takes each line through Line(i), so expectations compare line texts without their line ends.
std::vector<std::string> LinesOf(const TextLines& t) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < t.size(); ++i) lines.emplace_back(t.Line(i));
  return lines;
}

// Turns each LF into CR LF and keeps a lone CR, so "a\rb\n" becomes "a\rb\r\n", whose line is
// still "a\rb": only the CR right before the LF is dropped.
std::string WithCrLf(const std::string& s) {
  std::string out;
  for (const char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST(TextLinesTest, CutsLinesAlikeForLfAndCrLf) {
  const std::string long1022(1022, 'a'), long1023(1023, 'b'), long2000(2000, 'c');
  // The 1 MiB line spans 65536 of FromBytes' 16-byte scanning blocks, with line feeds only at its
  // two ends.
  const std::string mebibyte(1 << 20, 'd');
  struct Case {
    const char* name;
    std::string bytes;  // with LF line ends; each case runs again with CR LF
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"two lines", "a;b\nc;d\n", {"a;b", "c;d"}},
      {"empty line", "x\n\ny\n", {"x", "", "y"}},
      {"empty lines first", "\n\nz\n", {"", "", "z"}},
      {"last line without a line feed", "a\nb", {"a", "b"}},
      {"empty file", "", {}},
      {"one empty line", "\n", {""}},
      {"lone carriage return stays", "a\rb\n", {"a\rb"}},
      {"1022 and 1023 characters", long1022 + "\n" + long1023 + "\n", {long1022, long1023}},
      {"third line of 2000", "1\n2\n" + long2000 + "\n4\n", {"1", "2", long2000, "4"}},
      {"a line of 1 MiB", "h\n" + mebibyte + "\nt\n", {"h", mebibyte, "t"}},
      {"byte-order mark dropped", "\xEF\xBB\xBFh1;h2\n1;2\n", {"h1;h2", "1;2"}},
      {"zero bytes at the end dropped", std::string("a\nb\n\0\0\0", 7), {"a", "b"}},
  };
  for (const Case& c : cases) {
    for (const bool crlf : {false, true}) {
      // The std::string goes through the string_view overload, which copies it into a FileBytes
      // first.
      const auto t = TextLines::FromBytes(crlf ? WithCrLf(c.bytes) : c.bytes);
      ASSERT_TRUE(t) << c.name;
      EXPECT_EQ(LinesOf(*t), c.lines) << c.name << (crlf ? " (CR LF)" : " (LF)");
    }
  }
}

// Inputs under 16 bytes are seen only by the tail loop. The 301-byte case puts its zero at offset
// 150, inside the tenth 16-byte block, so the block scan finds it. In the UTF-16 case only the
// last zero is dropped as trailing, which leaves interior zeros.
TEST(TextLinesTest, RefusesZeroBytesBeforeTheEnd) {
  const std::string long_line(150, 'x');
  for (const std::string& bytes : {std::string("a\0b\n", 4), std::string("1\n\0\n2\n", 6),
                                   std::string("h\0e\0\n\0", 6),  // UTF-16 little-endian
                                   long_line + std::string(1, '\0') + long_line + "\n"}) {
    EXPECT_FALSE(TextLines::FromBytes(bytes)) << bytes.size();
  }
}

TEST(FileBytesTest, ALineBeyondTheBoundEndsTheReading) {
  // Lines straddling the reader's 8 MiB blocks as well as small files.
  std::string straddle;
  while (straddle.size() < (std::size_t{8} << 20) - 10) straddle += "x\n";
  // The straddle text is "x\n" repeated to 8388598 bytes, 10 bytes short of the 8388608-byte
  // block, so it holds before = 4194299 lines and the next line starts inside the first block.
  const std::int64_t before = static_cast<std::int64_t>(straddle.size() / 2);
  const struct {
    const char* what;
    std::string bytes;
    std::size_t bound;
    std::int64_t too_long_line;  // 0: read
  } cases[] = {
      {"lines of the bound", "12345678\nabc\n12345678", 8, 0},
      {"a CR LF aside", "12345678\r\n12345678\r\n", 8, 0},
      {"a line one byte longer", "a\n123456789\nb\n", 8, 2},
      {"a last line without a line feed", "a\nb\n123456789", 8, 3},
      {"a line of the bound across two blocks", straddle + std::string(16, 'y') + "\n", 16, 0},
      {"a longer one across two blocks", straddle + std::string(30, 'y') + "\nz\n", 16, before + 1},
  };
  for (const auto& c : cases) {
    const std::string path = testenv::WriteFile("bound.csv", c.bytes);
    FileBytes bytes;
    // Only max_line_bytes is set; too_long_line starts at 0.
    FileBytes::LineBound bound{c.bound};
    const fs::ReadResult read = FileBytes::Read(path, TextLines::kMaxBytes, &bytes, &bound);
    EXPECT_EQ(read.ok(), c.too_long_line == 0) << c.what;
    // A successful read sets too_long_line back to 0, so 0 here also means the file was read.
    EXPECT_EQ(bound.too_long_line, c.too_long_line) << c.what;
    if (read.ok()) {
      // Read keeps the bytes as they are, CR LF included; only FromBytes cuts lines.
      EXPECT_TRUE(bytes.view() == c.bytes) << c.what;
    }
  }
}

TEST(TextLinesTest, MarksLinesThatAreNotUtf8) {
  // A Windows-1252 header ("°" is 0xB0) above UTF-8 and ASCII lines, alone and with lines
  // after it long enough for the header to be scanned in a block.
  const std::string ascii = std::string(100, 'a') + "\n";
  // Without `after` the text is 22 bytes; with it, 224 bytes: 14 full blocks and 3 more lines.
  for (const std::string& after : {std::string(), ascii + ascii}) {
    const auto t = TextLines::FromBytes(
        "Temp \xB0"
        "C;Stage\n1;2\n\xC2\xB0"
        "C\n" +
        after);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->size(), after.empty() ? 3u : 5u);
    // The whole text fails UTF-8, so FromBytes checks line by line and lists only the header line.
    EXPECT_FALSE(t->IsUtf8(0));
    for (std::size_t i = 1; i < t->size(); ++i) EXPECT_TRUE(t->IsUtf8(i)) << i;
  }
}

}  // namespace
}  // namespace tessaronlib
