// The file operation of a session that platform/fs does not offer: an exclusive copy of a
// regular file (site images). Paths are used as given.
#pragma once

#include <string>

namespace tessaron {

enum class CopyResult {
  kCopied,        // `target` was created and holds the whole source
  kTargetExists,  // something of that name exists; nothing was touched
  kFailed,        // the source is no readable regular file, or the copy failed; no target left
};

// Copies the regular file `source` (symbolic links followed) into a new file `target`,
// created exclusively (an existing entry, a link too, is never opened) with the default
// permissions of a new file, so that a read-only source gives a writable copy.
CopyResult CopyToNewFile(const std::string& source, const std::string& target);

}  // namespace tessaron
