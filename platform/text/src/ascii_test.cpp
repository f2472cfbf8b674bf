#include "text/ascii.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(Ascii, FoldsAsciiLettersOnly) {
  EXPECT_EQ(ToLowerAscii("Hello, WORLD 42"), "hello, world 42");
  // Bytes of other characters (here UTF-8 of "Ä") stay as they are.
  EXPECT_EQ(ToLowerAscii("\xC3\x84X"), "\xC3\x84x");
  EXPECT_TRUE(EqualsIgnoreCase("InprocServer32", "INPROCSERVER32"));
  EXPECT_FALSE(EqualsIgnoreCase("abc", "abcd"));
  EXPECT_FALSE(EqualsIgnoreCase("\xC3\xA4", "\xC3\x84"));
  EXPECT_FALSE(EqualsIgnoreCase("[", "{"));
}

TEST(Ascii, ComparesAfterFolding) {
  EXPECT_EQ(CompareIgnoreCase("abc", "ABC"), 0);
  EXPECT_LT(CompareIgnoreCase("abc", "ABD"), 0);
  EXPECT_GT(CompareIgnoreCase("b", "A"), 0);
  EXPECT_LT(CompareIgnoreCase("ab", "abc"), 0);
  EXPECT_GT(CompareIgnoreCase("abc", "AB"), 0);
  // Letters fold to lower case, so '_' (between 'Z' and 'a') sorts before every letter.
  EXPECT_LT(CompareIgnoreCase("_", "A"), 0);
  // Bytes above 0x7F sort after ASCII whatever the signedness of char.
  EXPECT_GT(CompareIgnoreCase("\xC3", "z"), 0);
}

TEST(Ascii, TrimsBlanks) {
  EXPECT_EQ(TrimBlanks(" \t\r\n a b \n"), "a b");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimBlanks(""), "");
  EXPECT_EQ(TrimBlanks("\va"), "\va");
}

}  // namespace
}  // namespace text
