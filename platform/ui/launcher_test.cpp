// Opening documents: xdg-open started with the path as its one argument, never through a
// shell, and its answer; the headless toolkit records what it was asked to open.
#include "ui/launcher.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/deadline.h"
#include "testing/test_env.h"
#include "ui/toolkit.h"
#include "ui_testing/scoped_headless.h"

namespace {

namespace stdfs = std::filesystem;

// A fake xdg-open first on PATH, whose body is `script` (a shell script that sees the
// arguments); PATH is restored at the end.
class FakeXdgOpen {
 public:
  explicit FakeXdgOpen(const std::string& script)
      : old_path_(getenv("PATH") ? getenv("PATH") : "") {
    const std::string bin = testenv::Root() + "/bin";
    stdfs::create_directories(bin);
    const std::string program = bin + "/xdg-open";
    std::ofstream(program) << "#!/bin/sh\n" << script << "\n";
    ::chmod(program.c_str(), 0755);
    setenv("PATH", (bin + ":" + old_path_).c_str(), 1);
  }
  ~FakeXdgOpen() { setenv("PATH", old_path_.c_str(), 1); }

 private:
  std::string old_path_;
};

TEST(Launcher, ThePathIsTheOneArgumentAsItIsWritten) {
  const std::string args = testenv::Root() + "/args.txt";
  FakeXdgOpen fake("printf '%s\\n' \"$#\" \"$@\" > '" + args + "'");
  const std::string folder =
      testenv::Root() + "/Program Files/it's \"quoted\" $(touch pwned) `touch pwned2`; x";
  const std::string path = folder + "/QuickStart.pdf";
  EXPECT_TRUE(ui::OpenWithXdgOpen(path));
  EXPECT_EQ(testenv::ReadFile(args), "1\n" + path + "\n");
  EXPECT_FALSE(stdfs::exists("pwned"));
  EXPECT_FALSE(stdfs::exists("pwned2"));

  // A path that would read as an option is given as a relative path.
  EXPECT_TRUE(ui::OpenWithXdgOpen("--help"));
  EXPECT_EQ(testenv::ReadFile(args), "1\n./--help\n");
}

TEST(Launcher, AnswersWhetherTheProgramStarted) {
  // A program that ends is waited for as long as a loaded machine may need; one that
  // outlives a short wait counts as started.
  const std::chrono::milliseconds ends = testenv::Deadline();
  const struct {
    const char* script;
    std::chrono::milliseconds wait;
    bool opened;
  } cases[] = {
      {"exit 0", ends, true},
      {"exit 4", ends, false},      // xdg-open's "the file does not exist"
      {"kill -9 $$", ends, false},  // killed
      {"exec sleep 2 2>/dev/null", std::chrono::milliseconds(300), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    FakeXdgOpen fake(c.script);
    EXPECT_EQ(ui::OpenWithXdgOpen("/tmp/document.pdf", c.wait), c.opened);
  }
  // No xdg-open anywhere on PATH.
  const std::string old_path = getenv("PATH");
  setenv("PATH", (testenv::Root() + "/nowhere").c_str(), 1);
  EXPECT_FALSE(ui::OpenWithXdgOpen("/tmp/document.pdf"));
  setenv("PATH", old_path.c_str(), 1);
}

TEST(Launcher, TheHeadlessToolkitRecordsAndAnswersFromItsResponder) {
  ui_testing::ScopedHeadless headless;
  headless->responder().open_document = [](const std::string& path) {
    return path == "/help/a.pdf";
  };
  EXPECT_TRUE(ui::Launch().OpenDocument("/help/a.pdf"));
  EXPECT_FALSE(ui::Launch().OpenDocument("/help/b.pdf"));
  EXPECT_EQ(headless->DocumentsOpened(), (std::vector<std::string>{"/help/a.pdf", "/help/b.pdf"}));
}

}  // namespace
