/*
 * Checks GUID text formatting and parsing and the byte layout, including that malformed text is
 * refused without touching the output.
 */
#include "com/guid.h"

#include <gtest/gtest.h>

#include "com/runtime.h"

namespace {

// Mixed-case hex is accepted on input, while GuidToString writes upper case.
constexpr GUID kGuid = MakeGuid("{00112233-4455-6677-8899-aAbBcCdDeEfF}");

TEST(Guid, TextFormIsBracedUpperCase) {
  EXPECT_EQ(GuidToString(kGuid), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  EXPECT_EQ(GuidToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
  EXPECT_EQ(ParseGuid(GuidToString(kGuid)), kGuid);
}

TEST(Guid, BytesAreLittleEndianInTheFirstThreeFields) {
  const auto b = GuidToBytes(kGuid);
  // Data1 0x00112233 appears as 33 22 11 00, Data2 and Data3 are reversed in the same way, and
  // Data4 is unchanged.
  const std::array<std::uint8_t, 16> want = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                             0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  EXPECT_EQ(b, want);
  EXPECT_EQ(GuidFromBytes(b.data()), kGuid);
}

TEST(Guid, BadTextIsRefused) {
  // Even a leading space is refused, so the parser accepts no surrounding whitespace.
  const char* bad[] = {
      "",
      "00112233-4455-6677-8899-AABBCCDDEEFF",     // no braces
      "{00112233-4455-6677-8899-AABBCCDDEEF}",    // short
      "{00112233-4455-6677-8899-AABBCCDDEEFFF}",  // long
      "{0011223G-4455-6677-8899-AABBCCDDEEFF}",   // not hex
      "{00112233+4455-6677-8899-AABBCCDDEEFF}",   // wrong separator
      "{001122334-455-6677-8899-AABBCCDDEEFF}",   // separator misplaced
      " {00112233-4455-6677-8899-AABBCCDDEEFF}",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseGuid(text).has_value());
    // Seeding out with kGuid shows that a refused string leaves the destination untouched.
    CLSID out = kGuid;
    EXPECT_EQ(CLSIDFromString(text, &out), CO_E_CLASSSTRING);
    EXPECT_EQ(out, kGuid);
  }
  CLSID out;
  // Lower-case hex parses to the same CLSID.
  EXPECT_EQ(CLSIDFromString("{00112233-4455-6677-8899-aabbccddeeff}", &out), S_OK);
  EXPECT_EQ(out, kGuid);
}

}  // namespace
