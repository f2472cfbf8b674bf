// The lines of a T file: text ended by CR LF and by nothing else, read in one pass in blocks
// of 1024 bytes, so that memory does not grow with the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "fs/file_read.h"

namespace tessaron {

inline constexpr std::size_t kTFileBlockBytes = 1024;

// Calls `line` with the text of each line of `file` (without its CR LF), in order, while it
// answers true; after each block read, `read` gets the number of bytes read so far. A CR LF
// split between two blocks is found. Reading ends silently at the end of the file, at a
// failed read, or at a line that does not fit in one block with its CR LF (1023 bytes or
// more); a last line without CR LF is never passed.
void ReadCrLfLines(fs::ReadableFile& file, const std::function<bool(std::string_view)>& line,
                   const std::function<void(std::int64_t)>& read);

}  // namespace tessaron
