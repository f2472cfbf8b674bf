/*
 * Checks which names IsTemplateName accepts, which folder entries ListTemplateFiles keeps and in
 * what order, and that TemplateFilePath adds exactly one separator.
 */
#include "textimport/template_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "testing/test_env.h"

namespace tessaronlib {
namespace {

TEST(TemplateFolderTest, TemplateNamesAreOneSafeComponent) {
  for (const char* name : {"Site A", "gauge-2024_v1.2", ".hidden",
                           "Temp \xC2\xB0"
                           "C"}) {
    EXPECT_TRUE(IsTemplateName(name)) << name;
  }
  // 251 bytes is the most a name may have; one byte more is refused below.
  const std::string longest(251, 'x');
  EXPECT_TRUE(IsTemplateName(longest));
  for (const std::string& name :
       {std::string(), std::string("../evil"), std::string("a/b"), std::string("a\\b"),
        std::string(".."), std::string("."), std::string("x..y"), std::string("tab\there"),
        std::string("line\nbreak"), std::string("del\x7F"), longest + "x"}) {
    EXPECT_FALSE(IsTemplateName(name)) << name;
  }
}

TEST(TemplateFolderTest, ListsIniFilesInNameOrderIgnoringCase) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(testenv::Root()) / "listed";
  // A folder with an ".ini" name must be skipped, as it is no regular file.
  fs::create_directories(folder / "folder.ini");
  for (const char* name : {"b.ini", "A.ini", "c.INI", "notes.txt", "a.b.ini", "x..y.ini"})
    std::ofstream(folder / name) << "k=v\n";
  // A FIFO is no regular file either, so it is skipped too.
  ASSERT_EQ(::mkfifo((folder / "fifo.ini").c_str(), 0600), 0);
  // The link resolves to a regular file, so it is listed under its own name.
  fs::create_symlink(folder / "b.ini", folder / "link.ini");
  const auto files = ListTemplateFiles(folder.string());
  ASSERT_TRUE(files);
  std::vector<std::string> names;
  for (const TemplateFile& f : *files) {
    names.push_back(f.name);
    EXPECT_EQ(f.path, (folder / (f.name + ".ini")).string());
  }
  // c.INI (case), notes.txt, x..y.ini (".."), the folder and the FIFO drop out; ignoring case, "A"
  // < "a.b" < "b" < "link".
  EXPECT_EQ(names, (std::vector<std::string>{"A", "a.b", "b", "link"}));
  EXPECT_FALSE(ListTemplateFiles((folder / "missing").string()));
  // A regular file cannot be listed as a folder, so it gives nullopt just like a missing folder.
  EXPECT_FALSE(ListTemplateFiles((folder / "b.ini").string()));
}

TEST(TemplateFolderTest, FilePathJoinsOnce) {
  EXPECT_EQ(TemplateFilePath("/t/DataTemplates/", "Site A"), "/t/DataTemplates/Site A.ini");
  EXPECT_EQ(TemplateFilePath("/t/DataTemplates", "Site A"), "/t/DataTemplates/Site A.ini");
}

}  // namespace
}  // namespace tessaronlib
