#include "session/rating_owner.h"

#include <string_view>
#include <vector>

#include "fs/folder_tree.h"

namespace tessaron {

namespace {

constexpr std::string_view kLockSuffix = ".lock";

// Whether `name` is the name of a lock file of a file with a name of its own.
bool IsLockFileName(std::string_view name) {
  return name.size() > kLockSuffix.size() &&
         name.substr(name.size() - kLockSuffix.size()) == kLockSuffix;
}

}  // namespace

std::string DescribeHolder(const fs::LockHolder& holder, const std::string& file) {
  const std::string who = holder.Describe();
  return who.empty() ? fs::OwnerLockFile(file) : who;
}

std::optional<RatingOpenElsewhere> FindRatingOpenElsewhere(const std::string& folder) {
  const auto held = [](const std::string& file, std::string* holder) {
    fs::LockHolder by;
    if (fs::OwnerLock::Probe(file, &by) != fs::OwnerState::kHeldElsewhere) return false;
    *holder = DescribeHolder(by, file);
    return true;
  };
  std::vector<std::string> pending{folder};
  while (!pending.empty()) {
    const std::string at = std::move(pending.back());
    pending.pop_back();
    const std::string prefix = at + "/";
    std::string holder;
    // The rating file is asked about whatever the folder shows, as a lock file that cannot
    // be listed may still be held.
    if (held(prefix + kRatingFileName, &holder)) return RatingOpenElsewhere{at, holder};
    const fs::FolderEntries entries = fs::ListEntries(at);
    for (const std::string& name : entries.files) {
      if (!IsLockFileName(name)) continue;
      const std::string file = prefix + name.substr(0, name.size() - kLockSuffix.size());
      if (file != prefix + kRatingFileName && held(file, &holder)) {
        return RatingOpenElsewhere{file, holder};
      }
    }
    // Taken from the back: the first in name order goes next.
    for (auto it = entries.folders.rbegin(); it != entries.folders.rend(); ++it) {
      pending.push_back(prefix + *it);
    }
  }
  return std::nullopt;
}

}  // namespace tessaron
