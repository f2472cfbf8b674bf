/*
 * Checks JSON escaping of quotes, backslashes, controls and an embedded NUL, and that UTF-8 bytes
 * pass through unchanged.
 */
#include "text/json_string.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsUtf8) {
  const struct {
    std::string_view text;
    const char* json;
  } cases[] = {
      {"", R"("")"},
      {"say \"hi\" \\ back", R"("say \"hi\" \\ back")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")"},
      {std::string_view("\x01\x1f\0", 3), R"("\u0001\u001f\u0000")"},
      {"Étape 2 – ok", R"("Étape 2 – ok")"},
  };
  for (const auto& c : cases) {
    // The leading "x" shows that the literal is appended and does not replace the text.
    std::string out = "x";
    text::AppendJsonString(c.text, &out);
    EXPECT_EQ(out, std::string("x") + c.json);
  }
}

}  // namespace
