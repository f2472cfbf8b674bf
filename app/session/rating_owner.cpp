#include "session/rating_owner.h"

#include <vector>

#include "fs/file_status.h"
#include "fs/folder_tree.h"

namespace tessaron {

std::string DescribeHolder(const fs::LockHolder& holder, const std::string& file) {
  const std::string who = holder.Describe();
  return who.empty() ? fs::OwnerLockFile(file) : who;
}

std::optional<RatingOpenElsewhere> FindRatingOpenElsewhere(const std::string& folder) {
  std::vector<std::string> pending{folder};
  while (!pending.empty()) {
    const std::string at = std::move(pending.back());
    pending.pop_back();
    const std::string file = at + "/" + kRatingFileName;
    fs::LockHolder holder;
    if (fs::OwnerLock::Probe(file, &holder) == fs::OwnerState::kHeldElsewhere) {
      return RatingOpenElsewhere{at, DescribeHolder(holder, file)};
    }
    const std::vector<fs::Subfolder> subfolders = fs::ListSubfolders(at);
    // Taken from the back: the first in name order goes next.
    for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) {
      const std::string path = at + "/" + it->name;
      if (fs::FolderExists(path, fs::Links::kNotFollowed)) pending.push_back(path);
    }
  }
  return std::nullopt;
}

}  // namespace tessaron
