// The program's start: `tessaron --headless` with an empty script, from its spawn to its exit,
// against an empty C++ program spawned the same way, and against the start's floor: a program
// that links the platform library (and the C++ runtime beneath it) and loads the two modules
// every start makes its first objects from (start_floor_program.cpp). The three are spawned in
// turn, so that a change of the machine's load reaches all; the counters are the medians of
// the rounds.
// The program runs in a working folder of its own (a copy of the repository's Resources and
// defaults, its English texts and the build's registry), as a user's start does.
//
// Figures (RelWithDebInfo, a shared machine under load (load average 40 on 8 cores), medians of
// a default run):
//   before: program 854 ms, empty program 23 ms (36x): the program mapped and bound the
//           desktop toolkit (GTK, WebKitGTK: 171 libraries) at every start
//   then:   program 219 ms, empty program 24 ms (9x): 52 libraries, the platform's own
//           (cairo, pango, libgsf, libxml2 and theirs), and no registry rewritten at a start
//           that changes nothing in it; what is left is mostly the dynamic loader mapping and
//           relocating those libraries (80 % of the program's CPU time in a profile)
//   then:   program 67 to 96 ms, empty program 12 to 19 ms (5.0x to 5.8x, three runs at a load
//           of 11 to 12): the platform library links libxml2 alone and loads cairo, Pango,
//           libgsf, GLib and gdk-pixbuf at their first call, so a start maps 12 libraries; and
//           unchanged settings are not written again at the exit (two fsyncs). The same binary
//           made to map the 51 libraries of before (LD_PRELOAD, perf stat -r 30, load 10):
//           54 to 64 ms against 34 to 35 ms now, the empty program 8.6 ms. What is left: page
//           faults and the loader's relocations of libstdc++, libxml2 with ICU and our own
//           libraries and modules (70 % of a profile), reading the settings, language file
//           and registry the rest
//   now:    program 54 to 70 ms, empty program 13 to 16 ms (3.9x to 5.0x, three runs at a load
//           of 44; the code of before, one run at a load of 17: 84 ms against 17 ms, 4.9x). A
//           page touched for the first time costs 20 to 100 us on this machine, so a start's
//           time follows its page faults (perf stat): 418 before, 364 now, the empty program 47.
//           A start's registration already in place is checked against the tree read (no lock,
//           no copy of the tree, no text compared), the language file is built from the
//           parser's events (no tree of libxml2's own copied), and the modules export only
//           their entry points. Where the faults go: up to main 208 (the empty program's 47,
//           libstdc++ 65, libxml2 with ICU, zlib and lzma 68, our libraries and the program
//           28), then reading the registry about 45, loading the modules about 20, the language
//           file about 20, the settings about 12 and the rest spread. A program that only
//           links libstdc++ is already 1.6x the empty one, one that links libxml2 2.9x
//   now:    program 50 to 56 ms, empty program 15 to 16 ms (3.3x to 3.6x), against the code of
//           before in the same rounds 63 to 76 ms, 14 to 17 ms (4.4x to 4.8x; three
//           interleaved rounds at a load of 16; at a load of 3, 15 to 18 ms against 4.4 to
//           5.1 ms, 3.3x to 3.6x, before 19 to 20 ms against 4.2 to 4.5 ms, 4.4x to 4.7x). The
//           language file, the only XML a start reads, is read by a plain reader of our own,
//           and libxml2 with ICU, zlib and lzma is loaded only for a document the plain
//           reader leaves; the platform library binds
//           its calls of its own functions at its link; registry keys with few children keep
//           no index of them, and a key given twice is known by a mark on its node. Page
//           faults a start 364 -> 269 (the empty program 47, one that links libstdc++ 101, one
//           that links the platform library 120, with the two modules loaded 138). What is
//           left is the work of the start itself (about half the faults: the registry, the
//           modules' objects, the settings, the language file, the pages) and the C++ runtime
//   now:    a quiet machine (load 0.5 to 0.7, 8 cores), three interleaved default runs: program
//           3.12 to 3.16 ms, empty program 0.58 ms (5.35x to 5.42x), against the code of
//           before 3.56 to 3.73 ms, 0.59 to 0.60 ms (6.06x to 6.19x). The floor is 1.60 ms,
//           2.74x to 2.77x: above 2.5x before the start does anything of its own (a program
//           that links only the C++ runtime is 2.1x here, one that links the platform library
//           2.4x; a quiet machine's empty program is cheap, so these ratios are higher than a
//           loaded one's). The start's own work went from 2.0 to 1.5 ms: a page's path resolved
//           once, not a part at a time (160 readlink calls a start to 70); the language file's
//           tree holds its names and text in one buffer and its reader scans plain ASCII a byte
//           at a time (a run of text had searched for a carriage return to the document's end);
//           the registry file's key lines reuse the keys of the parts they share with the line
//           before and look names up without lower-case copies; the collection reader appends
//           runs of plain characters whole. Instructions a start (callgrind) 7.67 million to
//           6.20 million, of which the dynamic loader's 2.3 million (the C++ runtime's own
//           relocations most); page faults 283 to 276, a page touched first costing 2.5 to
//           3.4 us here whether faulted or populated in advance
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace stdfs = std::filesystem;

// A working folder, settings, language and common folders and a registry of their own.
struct StartFolder {
  StartFolder() {
    std::string templ = (stdfs::temp_directory_path() / "tessaron-start-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    root = templ;
    const stdfs::path source = TESSARON_SOURCE_DIR;
    const stdfs::path languages = root / "common/Kestrin Shared/Dialectra2";
    stdfs::create_directories(root / "work");
    stdfs::create_directories(root / "config");
    stdfs::create_directories(languages);
    stdfs::copy(source / "Resources", root / "work/Resources", stdfs::copy_options::recursive);
    stdfs::copy_file(source / "app/shell/data/AppSettings.conf", root / "work/AppSettings.conf");
    stdfs::copy_file(source / "app/shell/data/English.xml", languages / "English.xml");
    stdfs::copy_file(TESSARON_REGISTRY, root / "registry");
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("KESTRIN_COMMON_FILES", (root / "common").c_str(), 1);
    setenv("KESTRIN_REGISTRY", (root / "registry").c_str(), 1);
    setenv("KESTRIN_MAILSLOT_SCOPE", root.c_str(), 1);
  }
  ~StartFolder() {
    std::error_code ec;
    stdfs::remove_all(root, ec);
  }
  stdfs::path root;
};

// Seconds from the spawn of `argv` (standard input empty, output discarded, in `folder`) to
// its exit; a negative number when it did not exit with 0.
double SpawnAndWait(const std::vector<std::string>& argv, const stdfs::path& folder) {
  std::vector<char*> pointers;
  for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = -1;
  const bool ran =
      posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) == 0 &&
      waitpid(pid, &status, 0) == pid;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  posix_spawn_file_actions_destroy(&actions);
  return ran && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1.0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_HeadlessStartAgainstEmptyProgram(benchmark::State& state) {
  StartFolder folder;
  const stdfs::path work = folder.root / "work";
  std::vector<double> empty, floor, program;
  for (auto _ : state) {
    const double e = SpawnAndWait({TESSARON_EMPTY_PROGRAM}, work);
    const double f = SpawnAndWait({TESSARON_FLOOR_PROGRAM}, work);
    const double p = SpawnAndWait({TESSARON_PROGRAM, "--headless"}, work);
    if (e < 0 || f < 0 || p < 0) {
      state.SkipWithError("a program did not exit with 0");
      break;
    }
    empty.push_back(e);
    floor.push_back(f);
    program.push_back(p);
  }
  const double e = Median(empty), f = Median(floor), p = Median(program);
  state.counters["empty_ms"] = e * 1e3;
  state.counters["floor_ms"] = f * 1e3;
  state.counters["program_ms"] = p * 1e3;
  state.counters["floor_ratio"] = e > 0 ? f / e : 0.0;
  state.counters["ratio"] = e > 0 ? p / e : 0.0;
}
BENCHMARK(BM_HeadlessStartAgainstEmptyProgram)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
