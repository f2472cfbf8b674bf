/*
 * Checks that each name reads to its key ignoring case and that KeyName writes back the canonical
 * spelling. Malformed names give nullopt.
 */
#include "ui/key.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyTest, NamesReadIgnoringCaseAndWriteBack) {
  struct Case {
    const char* name;
    ui::Key key;
    const char* written;
  };
  // The single "f" reads as the character key, not as a function key. The F-key rule only applies
  // to names of two or three characters.
  const Case cases[] = {
      {"a", ui::CharKey('A'), "A"},
      {"Z", ui::CharKey('z'), "Z"},
      {"7", ui::CharKey('7'), "7"},
      {"f", ui::CharKey('F'), "F"},
      {"f1", ui::Key::kF1, "F1"},
      {"F12", ui::Key::kF12, "F12"},
      {"F24", ui::Key::kF24, "F24"},
      {"pageup", ui::Key::kPageUp, "PageUp"},
      {"ESCAPE", ui::Key::kEscape, "Escape"},
      {"Space", ui::Key::kSpace, "Space"},
      {"down", ui::Key::kDown, "Down"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::KeyFromName(c.name), c.key) << c.name;
    EXPECT_EQ(ui::KeyName(c.key), c.written) << c.name;
  }
  // These cover the empty name, a leading zero, a number past the last F key, trailing junk,
  // unknown words, and one or two characters that no key takes.
  for (const char* wrong : {"", "F0", "F25", "F01", "F1x", "Ctrl", "+", "ä", "AB"}) {
    EXPECT_EQ(ui::KeyFromName(wrong), std::nullopt) << wrong;
  }
  EXPECT_EQ(ui::KeyName(ui::Key::kNone), "");
  EXPECT_EQ(ui::CharKey('-'), ui::Key::kNone);
}

}  // namespace
