#include "testing/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "testing/test_env.h"

namespace testenv {
namespace {

// Back to root, or the rest of the tests would run as the other user: the process ends.
void BecomeRootAgain(const std::vector<gid_t>& groups) {
  if (::setresuid(-1, 0, -1) != 0 || ::setresgid(-1, 0, -1) != 0 ||
      ::setgroups(groups.size(), groups.data()) != 0) {
    std::fprintf(stderr, "cannot become root again: %s\n", std::strerror(errno));
    std::abort();
  }
}

}  // namespace

::testing::AssertionResult AsUnprivileged(const std::vector<std::string>& owned,
                                          const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return ::testing::AssertionSuccess();
  }
  uid_t uid = 65534;
  gid_t gid = 65534;
  if (const passwd* nobody = ::getpwnam("nobody")) {
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
  }
  for (const std::string& path : owned) {
    if (::lchown(path.c_str(), uid, gid) != 0) {
      return ::testing::AssertionFailure()
             << "cannot give " << path << " to the user " << uid << ": " << std::strerror(errno);
    }
  }
  // The sandbox is root's alone (mkdtemp); the folders above it let others pass already.
  if (::chmod(Root().c_str(), 0711) != 0) {
    return ::testing::AssertionFailure()
           << "cannot open " << Root() << ": " << std::strerror(errno);
  }
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(count > 0 ? count : 0));
  if (!groups.empty() && ::getgroups(count, groups.data()) != count) groups.clear();
  // The groups first: once the effective user is not root they cannot change.
  if (::setgroups(0, nullptr) != 0 || ::setresgid(-1, gid, -1) != 0 ||
      ::setresuid(-1, uid, -1) != 0) {
    const int error = errno;
    BecomeRootAgain(groups);
    return ::testing::AssertionFailure()
           << "cannot become the user " << uid << ": " << std::strerror(error);
  }
  try {
    body();
  } catch (...) {
    BecomeRootAgain(groups);
    throw;
  }
  BecomeRootAgain(groups);
  return ::testing::AssertionSuccess();
}

}  // namespace testenv
