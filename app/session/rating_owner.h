// Who owns a rating file: the owner lock of "rating.tqdata" (fs/owner_lock.h), which the
// program holding a rating open keeps, as the session and the Site Explorer ask about it.
#pragma once

#include <optional>
#include <string>

#include "fs/owner_lock.h"

namespace tessaron {

inline constexpr char kRatingFileName[] = "rating.tqdata";

// The holder of the owner lock of `file` in words for a message: who and where, as far as its
// lock file tells ("ann@gauge-pc, pid 4711"), else the lock file's path.
std::string DescribeHolder(const fs::LockHolder& holder, const std::string& file);

struct RatingOpenElsewhere {
  std::string rating;  // the rating's folder
  std::string holder;  // as DescribeHolder
};

// The first rating at `folder` or in a folder below it whose file another program holds open
// (the folder itself first, then its subfolders in name order, depth first; symbolic links to
// folders are not followed); nullopt when there is none. Ratings this program holds open do
// not count.
std::optional<RatingOpenElsewhere> FindRatingOpenElsewhere(const std::string& folder);

}  // namespace tessaron
