/*
 * Checks folder lookup against environment values set for each case, the rules for plain names,
 * and FolderOf and MakeFolders.
 */
#include "fs/folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "testing/test_env.h"

namespace {

// Sets (or with nullptr unsets) environment variables for one scope.
class Environment {
 public:
  Environment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      // The previous value, or its absence, is saved before each change.
      const char* old = getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      if (value) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
  }
  // Restores each variable to its saved value, or unsets it if it had none.
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Folders, XdgFoldersIgnoreRelativeValues) {
  const struct {
    const char* config;
    const char* data;
    const char* common;
    const char* want_config;
    const char* want_data;
    const char* want_common;
  } cases[] = {
      {"/x/config", "/x/data", "/x/common", "/x/config", "/x/data", "/x/common"},
      {nullptr, nullptr, nullptr, "/h/.config", "/h/.local/share", "/h/.local/share"},
      {"", "", "", "/h/.config", "/h/.local/share", "/h/.local/share"},
      {"relative/config", "./data", nullptr, "/h/.config", "/h/.local/share", "/h/.local/share"},
      {"/x/config", "/x/data", nullptr, "/x/config", "/x/data", "/x/data"},
  };
  // Unset, empty and relative XDG values all fall back under HOME "/h". An unset common-files
  // value follows the data folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want_config);
    Environment env{{"HOME", "/h"},
                    {"XDG_CONFIG_HOME", c.config},
                    {"XDG_DATA_HOME", c.data},
                    {"KESTRIN_COMMON_FILES", c.common}};
    EXPECT_EQ(fs::ConfigHome(), c.want_config);
    EXPECT_EQ(fs::DataHome(), c.want_data);
    EXPECT_EQ(fs::CommonFilesFolder(), c.want_common);
    // SettingsFolder appends the name to whatever ConfigHome answers.
    EXPECT_EQ(fs::SettingsFolder("Tessaron"), std::string(c.want_config) + "/Tessaron");
  }
  // With HOME empty, the home folder comes from the password entry, and the config folder is
  // derived from it.
  Environment no_home{{"HOME", ""}, {"XDG_CONFIG_HOME", nullptr}};
  EXPECT_TRUE(fs::HomeFolder());  // the passwd entry's
  EXPECT_EQ(fs::ConfigHome(), *fs::HomeFolder() + "/.config");
}

TEST(Folders, PlainNamesStayInsideTheirFolder) {
  // Leading dots, "..." and "x.." are plain; only the exact names "." and ".." are refused.
  for (const char* name : {"Tessaron", "Tree.conf", ".hidden", "...", "a b", "x.."})
    EXPECT_TRUE(fs::IsPlainName(name)) << name;
  // A slash, backslash or NUL anywhere makes a name not plain.
  for (std::string_view name : {std::string_view(""), std::string_view("."), std::string_view(".."),
                                std::string_view("a/b"), std::string_view("/"),
                                std::string_view("..\\x"), std::string_view("a\0b", 3)})
    EXPECT_FALSE(fs::IsPlainName(name)) << name;
  EXPECT_EQ(fs::SettingsFolder(".."), std::nullopt);
}

TEST(Folders, FolderOfAndMakeFolders) {
  EXPECT_EQ(fs::FolderOf("name"), ".");
  EXPECT_EQ(fs::FolderOf("/name"), "/");
  EXPECT_EQ(fs::FolderOf("a/b/name"), "a/b");

  const std::string deep = testenv::Root() + "/made/of/parts";
  EXPECT_TRUE(fs::MakeFolders(deep));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  EXPECT_TRUE(fs::MakeFolders(deep));  // already there
  const std::string file = testenv::WriteFile("plain", "x");
  // An existing file is not a folder.
  EXPECT_FALSE(fs::MakeFolders(file));
  // Below a file, stat fails with ENOTDIR rather than ENOENT, so nothing is created.
  EXPECT_FALSE(fs::MakeFolders(file + "/below"));
}

}  // namespace
