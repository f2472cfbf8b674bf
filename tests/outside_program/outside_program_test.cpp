// outside_program.cpp built as a user of the installed libraries builds it: the compiler, the
// libraries' include folders and the shared platform library, no other library and no
// special link flag; run against this test's registry, where base, tessaronlib and statvane
// are registered.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "testing/test_env.h"

extern char** environ;

namespace {

// The parts of a list separated by colons.
std::vector<std::string> Split(std::string_view list) {
  std::vector<std::string> parts;
  while (!list.empty()) {
    const auto cut = list.find(':');
    if (cut != 0) parts.emplace_back(list.substr(0, cut));
    list = cut == std::string_view::npos ? std::string_view{} : list.substr(cut + 1);
  }
  return parts;
}

// Runs `argv` (no shell) with `env` added to this process's environment, its output and
// errors into the file `output`; answers its exit status, or -1 when it did not exit.
int RunProgram(const std::vector<std::string>& argv, const std::string& output,
               const std::vector<std::string>& env = {}) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp(env.size());
  for (std::size_t i = 0; i < env.size(); ++i) envp[i] = const_cast<char*>(env[i].c_str());
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(OutsideProgramTest, BuildsWithThePlatformLibraryAloneAndCreatesEveryClass) {
  const std::string program = testenv::Root() + "/outside_program";
  std::vector<std::string> compile = {TESSARON_CXX, "-std=c++20"};
  for (const std::string& flag : Split(TESSARON_OUTSIDE_FLAGS)) compile.push_back(flag);
  for (const std::string& dir : Split(TESSARON_INCLUDE_DIRS)) compile.push_back("-I" + dir);
  for (const char* arg : {TESSARON_OUTSIDE_SOURCE, "-o", program.c_str(), "-L" TESSARON_LIB_DIR,
                          "-lkestrin_platform"}) {
    compile.emplace_back(arg);
  }
  const std::string compiled = testenv::Root() + "/compile.txt";
  ASSERT_EQ(RunProgram(compile, compiled), 0) << testenv::ReadFile(compiled);

  const std::string output = testenv::Root() + "/output.txt";
  const int rc = RunProgram({program}, output, {"LD_LIBRARY_PATH=" TESSARON_LIB_DIR});
  const std::string text = testenv::ReadFile(output);
  EXPECT_EQ(rc, 0) << text;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // 4,001 rows of 0.001 m; the full trapezoid holds (12 + 20) / 2 x 4 = 64 m2.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "stage-area: 4001 rows, 4.000 m at the top, 688.9 ft2",
                       "settings: 2 items, Site Gauge 7, Decimals 3",
                       "rating: 2 fitted tables, 2 prediction tables, Vm = 0.0500 + 0.9200 Vi",
                   }));
}

}  // namespace
