/*
 * Tests CInfoFile against its written file. A saved file is read back by the olefile reader
 * through a small Python script, and its streams and display values are checked. A save stopped at
 * each failing file call must leave the previous file whole. A save into a missing folder must
 * fail with exactly one report in the progress window. AddDisplay fills the settings before
 * saving, and Id turns a class id into the text the script prints, so the two can be compared line
 * for line.
 */
#include "shell/site_explorer/info_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/type_library.h"
#include "common/base_calls.h"
#include "fs/failing_calls.h"
#include "testing/test_env.h"
#include "ui_headless/headless.h"
#include "ui_testing/scoped_headless.h"

namespace tessaron {
namespace {

using namespace base_calls;

// The file's elements as olefile reads them: "name class-id" per stream, then each value of
// "Settings"/"DisplayInformation" as "name=value"; empty when that reader is missing.
std::vector<std::string> ReadWithOlefile(const std::string& path) {
  // Without python3 or olefile the answer is an empty list; the test that calls this skips first,
  // so that case never reaches a comparison.
  if (std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0) return {};
  // The script lists every stream and storage sorted by path, each with its first 16 bytes printed
  // as a little-endian UUID. It then skips the Settings stream's class id, checks its four-byte
  // marker, takes a little-endian size from bytes 8 to 16, and parses that many bytes after the
  // 16-byte header as XML.
  const std::string script = testenv::WriteFile("info.py", R"(
import sys, uuid, olefile, xml.etree.ElementTree as ET
ole = olefile.OleFileIO(sys.argv[1])
for p in sorted(ole.listdir(streams=True, storages=True)):
    data = ole.openstream(p).read()
    print("/".join(p), str(uuid.UUID(bytes_le=data[:16])).upper())
data = ole.openstream("Settings").read()[16:]
assert data[:4] == b"TQCX"
size = int.from_bytes(data[8:16], "little")
root = ET.fromstring(data[16:16 + size])
for child in root.findall("collection[@name='DisplayInformation']/value"):
    print(child.get("name") + "=" + (child.text or ""))
)");
  const std::string out = testenv::Root() + "/info.txt";
  // std::system gives only the exit status, so the script's output goes to a file. A failing
  // assert in the script fails the test here, but the lines read so far are still returned.
  EXPECT_EQ(
      std::system(("/usr/bin/python3 '" + script + "' '" + path + "' > '" + out + "'").c_str()), 0);
  std::vector<std::string> lines;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Id(const CLSID& clsid) {
  const std::string s = GuidToString(clsid);
  // Drops the first and last characters of GuidToString's text so that it can stand beside the
  // UUIDs the script prints.
  return s.substr(1, s.size() - 2);
}

// Puts Name (the given name), Number 2, Location 3 and Description 4 into the settings'
// "DisplayInformation" child; the olefile lines show them in this order.
void AddDisplay(CInfoFile& info, const std::string& name) {
  const auto display = Child(info.GetSettings().get(), "DisplayInformation");
  for (const auto& [key, value] :
       {std::pair{"Name", name}, std::pair{"Number", std::string("2")},
        std::pair{"Location", std::string("3")}, std::pair{"Description", std::string("4")}}) {
    Get(display.get(), key, Variant(value));
  }
}

TEST(InfoFileTest, WritesItsSettingsAsACompoundFileThatOthersRead) {
  if (std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0) {
    GTEST_SKIP() << "/usr/bin/python3 lacks olefile";
  }
  const std::string path = testenv::WorkDir() + "/folder.tqinfo";
  CInfoFile info;
  AddDisplay(info, "Gauges");
  ASSERT_TRUE(info.SaveAs(path));
  EXPECT_EQ(info.GetPath(), path);
  // Without a table the file holds only the Settings stream, followed by its four display values.
  EXPECT_EQ(ReadWithOlefile(path),
            (std::vector<std::string>{"Settings " + Id(base::kClsidCollection), "Name=Gauges",
                                      "Number=2", "Location=3", "Description=4"}));

  // With a table the file holds it too; saving again replaces the file.
  info.SetSampleTable(MakeTable({{"Stage", "m"}}, 2).get());
  // The second save goes to the same path and replaces the file. The sorted listing puts
  // SampleData before Settings, and the Settings value lines follow them, hence at least two
  // lines.
  ASSERT_TRUE(info.SaveAs(path));
  const auto lines = ReadWithOlefile(path);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "SampleData " + Id(base::kClsidSampleTable));
  EXPECT_EQ(lines[1], "Settings " + Id(base::kClsidCollection));
}

TEST(InfoFileTest, ASaveStoppedPartWayLeavesThePreviousFile) {
  const std::string path = testenv::WorkDir() + "/folder.tqinfo";
  CInfoFile info;
  AddDisplay(info, "Gauges");
  // Every failing file call during SaveAs must still leave one whole file at path, the one saved
  // before, because the transacted storage is committed only after its contents are in.
  fs::testing::ExpectEachFailingCallLeavesOneWholeFile(path, "the previous file",
                                                       [&] { return info.SaveAs(path); });
}

TEST(InfoFileTest, ASaveIntoAMissingFolderFailsAndReportsItsCode) {
  // Headless windows let the progress monitor's reports be read back below.
  ui_testing::ScopedHeadless headless;
  const auto monitor = Create<IProgressSink>(base::kClsidProgressMonitor);
  CInfoFile info;
  info.SetProgressSink(monitor.get());
  const std::string path = testenv::WorkDir() + "/missing/folder.tqinfo";
  EXPECT_FALSE(info.SaveAs(path));
  EXPECT_EQ(info.GetPath(), "");

  std::vector<std::string> reports;
  for (const ui::WindowHandle w : headless->AllWindows()) {
    if (headless->IsProgressWindow(w)) reports = headless->ProgressOf(w).reports;
  }
  ASSERT_EQ(reports.size(), 1u);
  // The prefix ends in '-': the code is a negative HRESULT, so the digits after it must parse as a
  // positive number.
  const std::string prefix = "Error creating '" + path + "', error code :-";
  EXPECT_EQ(reports[0].substr(0, prefix.size()), prefix);
  EXPECT_GT(std::stol(reports[0].substr(prefix.size())), 0);

  // Without a sink nothing is shown.
  CInfoFile quiet;
  // With no sink, Report answers false without showing anything.
  EXPECT_FALSE(quiet.SaveAs(path));
}

}  // namespace
}  // namespace tessaron
