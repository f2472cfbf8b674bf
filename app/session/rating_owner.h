// Who owns a rating file: its owner lock (fs/owner_lock.h), which the program holding a
// rating open keeps, as the session and the Site Explorer ask about it. A rating folder's
// file is "rating.tqdata"; a rating opened by path may have any name.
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
  std::string rating;  // the rating's folder for a "rating.tqdata", else the rating's file
  std::string holder;  // as DescribeHolder
};

// The first rating at `folder` or in a folder below it whose file another program holds open,
// whatever the file's name: a "rating.tqdata" first, then every file whose lock file
// ("<file>.lock", a regular file) is held, in name order. The folder itself comes first, then
// its subfolders in name order, depth first; symbolic links to folders are not followed.
// nullopt when there is none. A lock file that nothing holds, and ratings this program holds
// open, do not count.
std::optional<RatingOpenElsewhere> FindRatingOpenElsewhere(const std::string& folder);

}  // namespace tessaron
