// File URLs and the one rule of what a page may show.
#include "ui/resource_url.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Each path must encode to its URL and decode back unchanged.
TEST(FileUrlTest, PathsTravelPercentEncoded) {
  struct Case {
    const char* path;
    const char* url;
  };
  const Case cases[] = {
      {"/home/a b/Resources/Views/Start.htm", "file:///home/a%20b/Resources/Views/Start.htm"},
      {"/x/100%/#1?.htm", "file:///x/100%25/%231%3F.htm"},
      {"/Ärger/ok-._~", "file:///%C3%84rger/ok-._~"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::FileUrlFromPath(c.path), c.url);
    EXPECT_EQ(ui::PathFromFileUrl(c.url), c.path);
  }
  // Shows an upper-case scheme, the "localhost" host, an encoded slash and a dropped query and
  // fragment, all in one URL.
  EXPECT_EQ(ui::PathFromFileUrl("FILE://localhost/a%2fb?x=1#top"), "/a/b");
  for (const char* wrong : {"http://example.invalid/a", "file:relative", "file://host/a",
                            "file:///a%2", "file:///a%zz", "file:///a%00b", "about:blank", ""}) {
    EXPECT_EQ(ui::PathFromFileUrl(wrong), std::nullopt) << wrong;
  }
}

class ResourceUrlTest : public ::testing::Test {
 protected:
  // TearDown runs first to clear anything a run that stopped early left behind.
  void SetUp() override {
    TearDown();
    fs::create_directories(work_ / "Resources/Views");
    fs::create_directories(work_ / "Outside");
    std::ofstream(work_ / "Resources/Views/Start.htm") << "start";
    std::ofstream(work_ / "Outside/secret.htm") << "secret";
    // Three links: a folder link leading outside, a file link staying inside, and one that
    // dangles.
    fs::create_directory_symlink(work_ / "Outside", work_ / "Resources/Out");
    fs::create_symlink(work_ / "Resources/Views/Start.htm", work_ / "Resources/Alias.htm");
    fs::create_symlink("/nowhere/at/all", work_ / "Resources/Dangling.htm");
  }
  void TearDown() override {
    for (const char* folder : {"Resources", "Outside", "Gone"}) fs::remove_all(work_ / folder);
  }
  std::string Url(const std::string& tail) { return ui::FileUrlFromPath(work_.string()) + tail; }
  // The same working directory that ResourcesFolder resolves against, so the folder made here is
  // the one looked up.
  const fs::path work_ = fs::current_path();
};

TEST_F(ResourceUrlTest, OnlyFilesInsideResourcesAreShown) {
  // Canonical, so the expected paths compare equal to what ResolveResourceUrl returns.
  const std::string resources = *ui::ResourcesFolder();
  struct Case {
    std::string url;
    std::optional<std::string> shown;
  };
  const Case cases[] = {
      {Url("/Resources/Views/Start.htm"), resources + "/Views/Start.htm"},
      {Url("/Resources/./Views/../Views/Start.htm#top"), resources + "/Views/Start.htm"},
      {Url("/Resources/Views/Missing.htm"), resources + "/Views/Missing.htm"},
      {Url("/Resources/Alias.htm"), resources + "/Views/Start.htm"},  // a link that stays in
      {Url("/Resources/../Outside/secret.htm"), std::nullopt},
      {Url("/Resources/Views/%2e%2e/%2E%2E/Outside/secret.htm"), std::nullopt},
      {Url("/Resources/Out/secret.htm"), std::nullopt},  // a link out of the folder
      {Url("/Resources/Dangling.htm"), std::nullopt},
      {Url("/Resources"), std::nullopt},
      {Url("/Resources/Views"), std::nullopt},
      {Url("/ResourcesX/a.htm"), std::nullopt},
      {"http://example.invalid/Resources/Views/Start.htm", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::ResolveResourceUrl(c.url), c.shown) << c.url;
}

TEST_F(ResourceUrlTest, WithoutAResourcesFolderNothingIsShown) {
  // Renamed rather than deleted so that TearDown still removes it.
  fs::rename(work_ / "Resources", work_ / "Gone");
  EXPECT_EQ(ui::ResourcesFolder(), std::nullopt);
  EXPECT_EQ(ui::ResolveResourceUrl(Url("/Resources/Views/Start.htm")), std::nullopt);
}

}  // namespace
