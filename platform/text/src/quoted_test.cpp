/*
 * These tests cover the quoted form. All 256 byte values survive a write and a read, the exact
 * written escapes are checked, and malformed input is refused with both the view and the output
 * left unchanged.
 */
#include "text/quoted.h"

#include <gtest/gtest.h>

namespace {

TEST(Quoted, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  const std::string quoted = text::Quoted(all);
  // With no raw newline, a quoted value always fits on one line.
  EXPECT_EQ(quoted.find('\n'), std::string::npos);
  const std::string line = quoted + "=rest";
  std::string_view in = line;
  std::string back;
  ASSERT_TRUE(text::ReadQuoted(&in, &back));
  EXPECT_EQ(back, all);
  // Reading stops right after the closing quote, so the rest of the line stays in the view.
  EXPECT_EQ(in, "=rest");
}

TEST(Quoted, WrittenForms) {
  const std::pair<std::string_view, const char*> cases[] = {
      {"", R"("")"},
      {"plain [x] = ; #", R"("plain [x] = ; #")"},
      {"\\ \" \n \r \t", R"("\\ \" \n \r \t")"},
      {std::string_view("\0\x1f\x7f\x80\xff", 5), "\"\\x00\\x1F\\x7F\x80\xff\""},
  };
  for (const auto& [plain, written] : cases) EXPECT_EQ(text::Quoted(plain), written);
}

TEST(Quoted, MalformedTextsAreRefusedAndNothingIsConsumed) {
  const char* cases[] = {
      "",
      "no quote",
      "\"unterminated",
      "\"escape at the end\\",
      "\"unknown \\q\"",
      "\"short \\x4\"",
      "\"not hex \\xG1\"",
      "\"raw\x01-control\"",
      "\"raw\ttab\"",
  };
  for (const char* c : cases) {
    std::string_view in = c;
    std::string out = "kept";
    // A raw tab is refused by default, and so is each other listed form.
    EXPECT_FALSE(text::ReadQuoted(&in, &out)) << c;
    EXPECT_EQ(in, c);
    EXPECT_EQ(out, "kept");
  }
  std::string_view tab = "\"raw\ttab\" after";
  std::string out;
  ASSERT_TRUE(text::ReadQuoted(&tab, &out, text::RawTab::kAllowed));
  EXPECT_EQ(out, "raw\ttab");
  EXPECT_EQ(tab, " after");
  std::string_view lower = R"("\x4a\x4B")";
  // Lowercase hex digits are read even though the writer uses uppercase. The earlier contents of
  // out are replaced.
  ASSERT_TRUE(text::ReadQuoted(&lower, &out));
  EXPECT_EQ(out, "JK");
}

}  // namespace
