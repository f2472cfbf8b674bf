/*
 * Checks CFileTypeTable on the two entries SetUp registers: one entry per reader whatever its
 * name, lookup by name ignoring case, and answers of 0 or empty text for unknown kinds and
 * out-of-range indexes.
 */
#include "session/readers/file_type_table.h"

#include <gtest/gtest.h>

#include "session/readers/t_file_processor.h"
#include "session/readers/tqx_processor.h"

namespace tessaron {
namespace {

// The table as the program registers it at start-up.
struct FileTypeTableTest : ::testing::Test {
  // Entry 0 is the exchange file read by tqx, and entry 1 the T file read by t_file.
  void SetUp() override {
    EXPECT_TRUE(table.Add(exchange));
    EXPECT_TRUE(table.Add({"T File", "T Files", "*", 0, 0, 1, &t_file}));
  }
  CTqxProcessor tqx;
  CTFileProcessor t_file;
  FileTypeEntry exchange{"Tessaron Exchange File", "Tessaron Exchange File", "tqx", 0, 1, 1, &tqx};
  CFileTypeTable table;
};

TEST_F(FileTypeTableTest, OneEntryPerReader) {
  EXPECT_TRUE(table.Add(exchange));
  // This adds the same reader tqx under another name, so it is not stored, yet Add still answers
  // true.
  EXPECT_TRUE(table.Add({"Other name", "Other", "oth", 1, 1, 1, &tqx}));
  ASSERT_EQ(table.GetCount(), 2);
  EXPECT_EQ(table.GetName(0), "Tessaron Exchange File");
  EXPECT_EQ(table.GetExtension(0), "tqx");
  EXPECT_EQ(table.GetName(1), "T File");
  EXPECT_EQ(table.GetDescription(1), "T Files");
  EXPECT_EQ(table.GetExtension(1), "*");
}

TEST_F(FileTypeTableTest, FindsReadersByNameIgnoringCase) {
  EXPECT_EQ(table.FindProcessor("t file"), &t_file);
  EXPECT_EQ(table.FindProcessor("TESSARON exchange FILE"), &tqx);
  EXPECT_EQ(table.FindProcessor("T Files"), nullptr);  // a description is no name
  EXPECT_EQ(table.FindProcessor(""), nullptr);
}

TEST_F(FileTypeTableTest, PageFlagsByKindAndEmptyAnswersOutOfRange) {
  struct Case {
    int index, kind, flag;
  };
  // Entry 1's flags are 0, 0 and 1 for kinds 2 to 4. Kinds 5 and 1 fall to the default 0, and
  // indexes 2 and -1 are out of range.
  const Case cases[] = {{1, 2, 0}, {1, 3, 0}, {1, 4, 1}, {1, 5, 0},
                        {0, 3, 1}, {0, 1, 0}, {2, 4, 0}, {-1, 4, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(table.GetField(c.index, c.kind), c.flag) << c.index << " " << c.kind;
  }
  EXPECT_EQ(table.GetName(2), "");
  EXPECT_EQ(table.GetDescription(-1), "");
  EXPECT_EQ(table.GetExtension(7), "");
}

}  // namespace
}  // namespace tessaron
