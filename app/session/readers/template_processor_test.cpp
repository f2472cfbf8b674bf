// What both readers share: files that are not regular are refused at once, and a table only
// follows an Open that answered true.
#include "session/readers/template_processor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "session/readers/t_file_processor.h"
#include "session/readers/tqx_processor.h"
#include "testing/test_env.h"

namespace tessaron {
namespace {

// Pairs a reader with a file it opens, so each refusal can follow a good Open.
struct Reader {
  const char* name;
  ITemplateProcessor* reader;
  std::string good_file;
};

struct ReadersTest : ::testing::Test {
  CTqxProcessor tqx;
  CTFileProcessor t_file;
  // The T file has two passed-over lines, a type-2 line, six header lines with N 0 and unit "m",
  // and a bin line "0" that reads as a zero bin. The exchange file has one measurement with a
  // Stage column and no rows.
  Reader readers[2] = {
      {"exchange", &tqx,
       testenv::WriteFile("good.tqx",
                          "<collection><collection name=\"Measurements\"><collection>"
                          "<collection name=\"SampleTable\"><collection name=\"SampleStructure\">"
                          "<collection name=\"Stage\"/></collection><collection name=\"Samples\"/>"
                          "</collection></collection></collection></collection>")},
      {"T file", &t_file,
       testenv::WriteFile("good.t",
                          "0\r\n1\r\n0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 0 0 0 0\r\n"
                          "0 0 0 0 0 0 0 0 0 0 0 0\r\n0 0 0 0 0\r\n0 0 0 0 0\r\n"
                          "0 0 0 0 0 0 0 0 0\r\n0 m a b 0 0\r\n0\r\n")},
  };
};

TEST_F(ReadersTest, OnlyRegularFilesAreOpened) {
  const std::string fifo = testenv::Root() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = testenv::Root() + "/folder";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  for (const Reader& r : readers) {
    // A FIFO, a folder, a device and an empty path are each refused with UnableToOpenFile naming
    // the path.
    for (const std::string& path : {fifo, folder, std::string("/dev/null"), std::string("")}) {
      // A good Open comes first, so the null table after the refusal shows that a failed Open also
      // drops the earlier data.
      ASSERT_TRUE(r.reader->Open(r.good_file, nullptr)) << r.name;
      EXPECT_FALSE(r.reader->Open(path, nullptr)) << r.name << " " << path;  // without waiting
      EXPECT_EQ(r.reader->GetError(), (ErrorRecord{"UnableToOpenFile", path, "", ""}))
          << r.name << " " << path;
      EXPECT_FALSE(r.reader->GetSampleTable(nullptr)) << r.name << " " << path;
      EXPECT_EQ(r.reader->GetError().key, "NoValidDataFound") << r.name;
    }
  }
  // A T file that cannot be opened leaves the reader's path; the exchange reader takes it.
  EXPECT_EQ(t_file.GetFilePath(), readers[1].good_file);
  EXPECT_EQ(tqx.GetFilePath(), "");
}

TEST_F(ReadersTest, NoTableBeforeAnOpenOrAfterAReset) {
  for (const Reader& r : readers) {
    // A fresh reader that has not opened anything has no table.
    EXPECT_FALSE(r.reader->GetSampleTable(nullptr)) << r.name;
    EXPECT_EQ(r.reader->GetError().key, "NoValidDataFound") << r.name;
    ASSERT_TRUE(r.reader->Open(r.good_file, nullptr)) << r.name;
    EXPECT_TRUE(r.reader->GetSampleTable(nullptr)) << r.name;
    r.reader->Reset();
    EXPECT_FALSE(r.reader->GetSampleTable(nullptr)) << r.name;
    EXPECT_FALSE(r.reader->GetInformation()) << r.name;
  }
}

}  // namespace
}  // namespace tessaron
