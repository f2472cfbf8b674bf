/*
 * Swaps the fs layer's call table for wrappers that log each call by name in one shared counter
 * and make a chosen call fail unrun, with a set errno; close still runs. The check below saves
 * once with nothing failing to learn the call count, then once per call with that call failing,
 * reading bytes and entries through std streams and std::filesystem, which bypass the table.
 */
#include "fs/failing_calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "system_calls.h"

namespace fs::testing {
namespace {

using detail::RealSystemCalls;
using detail::Sys;

// State of the live FailingCalls; fail_at 0 never matches, since count is at least 1 when
// compared.
struct Counter {
  int fail_at = 0;
  int count = 0;
  std::vector<std::string> log;
  std::string fail_every;  // the name of the calls that all fail; "" for none
  int error = EIO;
};
Counter* g_counter = nullptr;

// Counts a call; true when it is the one to fail (errno is then set).
bool Fails(const char* what) {
  Counter& c = *g_counter;
  c.log.emplace_back(what);
  // The pre-increment numbers the first call 1; a call fails when its number is fail_at or its
  // name is fail_every, so an empty fail_every leaves only fail_at.
  if (++c.count != c.fail_at && c.log.back() != c.fail_every) return false;
  c.log.back() += " (fails)";
  errno = c.error;
  return true;
}

bool IsFolder(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

int Open(const char* path, int flags, mode_t mode) {
  // O_DIRECTORY splits the log, so a test can fail only the opening of a folder.
  return Fails(flags & O_DIRECTORY ? "open folder" : "open")
             ? -1
             : RealSystemCalls().open(path, flags, mode);
}
int Mkostemp(char* name, int flags) {
  return Fails("mkostemp") ? -1 : RealSystemCalls().mkostemp(name, flags);
}
ssize_t Read(int fd, void* buffer, std::size_t size) {
  return Fails("read") ? -1 : RealSystemCalls().read(fd, buffer, size);
}
ssize_t Write(int fd, const void* bytes, std::size_t size) {
  return Fails("write") ? -1 : RealSystemCalls().write(fd, bytes, size);
}
int Fsync(int fd) {
  return Fails(IsFolder(fd) ? "fsync folder" : "fsync") ? -1 : RealSystemCalls().fsync(fd);
}
int Rename(const char* from, const char* to) {
  return Fails("rename") ? -1 : RealSystemCalls().rename(from, to);
}
int Renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  return Fails("renameat2") ? -1 : RealSystemCalls().renameat2(from_dir, from, to_dir, to, flags);
}
int Unlinkat(int dir, const char* name, int flags) {
  return Fails("unlinkat") ? -1 : RealSystemCalls().unlinkat(dir, name, flags);
}
int Close(int fd) {
  // The real close runs even when it is made to fail, so the descriptor is released; errno is set
  // after it, since the real close may set errno itself.
  const bool fails = Fails("close");
  const int r = RealSystemCalls().close(fd);
  if (!fails) return r;
  errno = g_counter->error;
  return -1;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Puts `bytes` at `path` as a new file, as another program's save would.
void Reset(const std::string& path, const std::string& bytes) {
  // Writing a side file and renaming it gives path a new file rather than rewriting the old one in
  // place.
  const std::string temp = path + ".reset";
  std::ofstream(temp, std::ios::binary | std::ios::trunc) << bytes;
  std::filesystem::rename(temp, path);
}

std::set<std::string> Entries(const std::string& path) {
  std::set<std::string> names;
  // absolute() lets a bare file name still have a parent folder to list.
  const auto folder = std::filesystem::absolute(path).parent_path();
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename().string());
  return names;
}

std::string Joined(const std::vector<std::string>& log) {
  std::string s;
  for (const auto& call : log) s += (s.empty() ? "" : ", ") + call;
  return s;
}

}  // namespace

FailingCalls::FailingCalls(int n) {
  g_counter = new Counter{n, 0, {}, {}, EIO};
  Sys() = {&Open, &Mkostemp, &Read, &Write, &Fsync, &Rename, &Renameat2, &Unlinkat, &Close};
}

FailingCalls::FailingCalls(const std::string& call, int error) : FailingCalls(0) {
  g_counter->fail_every = call;
  g_counter->error = error;
}

FailingCalls::~FailingCalls() {
  // Restoring the real table before deleting the counter keeps any later call from reaching a
  // wrapper with a null counter.
  Sys() = RealSystemCalls();
  delete g_counter;
  g_counter = nullptr;
}

int FailingCalls::count() const { return g_counter->count; }

const std::vector<std::string>& FailingCalls::log() const { return g_counter->log; }

void ExpectEachFailingCallLeavesOneWholeFile(const std::string& path, const std::string& old_bytes,
                                             const std::function<bool()>& save) {
  Reset(path, old_bytes);
  int calls = 0;
  std::string new_bytes;
  {
    // The run with nothing failing gives the number of calls to fail in turn, and the log checked
    // for a folder sync.
    FailingCalls none(0);
    ASSERT_TRUE(save()) << "the save fails with no failing call";
    calls = none.count();
    const auto& log = none.log();
    // With no rename logged this is end(), so the search below finds nothing and the expectation
    // fails.
    const auto rename = std::find(log.begin(), log.end(), "rename");
    EXPECT_NE(std::find(rename, log.end(), "fsync folder"), log.end())
        << "no folder sync after the rename: " << Joined(log);
  }
  new_bytes = Contents(path);
  ASSERT_TRUE(new_bytes != old_bytes) << "the save does not change the file";
  // Taken after the successful save, so the saved file itself is expected and any further entry is
  // a leftover.
  const auto entries = Entries(path);
  // A save of 7 calls, say, gives 7 runs that fail call 1, then 2, up to 7; a run may stop before
  // reaching its later calls.
  for (int n = 1; n <= calls; ++n) {
    Reset(path, old_bytes);
    FailingCalls failing(n);
    const bool reported_success = save();
    // Traced after the save, so the message lists the calls this run actually made.
    SCOPED_TRACE(::testing::Message() << "call " << n << " failing of " << Joined(failing.log()));
    const std::string now = Contents(path);
    if (reported_success) {
      EXPECT_TRUE(now == new_bytes) << "success reported, but the file holds " << now.size()
                                    << " bytes, not the new " << new_bytes.size();
    } else {
      EXPECT_TRUE(now == old_bytes) << "failure reported, but the file holds " << now.size()
                                    << " bytes, not the old " << old_bytes.size();
    }
    EXPECT_EQ(Entries(path), entries) << "a temporary file is left behind";
  }
}

}  // namespace fs::testing
