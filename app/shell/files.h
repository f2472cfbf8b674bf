// Small file helpers of the shell.
#pragma once

#include <string>
#include <string_view>

namespace tessaron {

// Whether `path` names a regular file that can be opened for reading and that no one holds
// open for writing with an exclusive lock (the share mode of a file that this program, or
// another that locks as it does, is writing). False for "", folders, FIFOs and devices.
bool FileExists(const std::string& path);

// `path` with each pair of '/' after its first character that is not a '/' made one (a run
// of n becomes n / 2 rounded up); the run at the very start is kept.
std::string CollapseSeparators(std::string_view path);

// Orders two file names byte by byte as unsigned values: -1, 0 or 1 (upper-case letters
// before lower-case ones).
int CompareFileNames(std::string_view a, std::string_view b);

}  // namespace tessaron
