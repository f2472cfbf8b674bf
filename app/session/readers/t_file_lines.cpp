#include "session/readers/t_file_lines.h"

#include <cstring>

namespace tessaron {

void ReadCrLfLines(fs::ReadableFile& file, const std::function<bool(std::string_view)>& line,
                   const std::function<void(std::int64_t)>& read) {
  char buffer[kTFileBlockBytes];
  std::size_t filled = 0;     // bytes in the buffer: the unfinished line, then the new block
  std::size_t scan_from = 0;  // where a CR may start; the unfinished line was scanned before
  std::int64_t total = 0;
  for (;;) {
    const std::int64_t n = file.Read(buffer + filled, kTFileBlockBytes - filled);
    if (n <= 0) return;
    filled += static_cast<std::size_t>(n);
    total += n;
    read(total);
    std::size_t start = 0;  // of the current line
    std::size_t i = scan_from;
    while (i + 1 < filled) {
      const void* cr = std::memchr(buffer + i, '\r', filled - 1 - i);
      if (!cr) break;
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - buffer);
      if (buffer[at + 1] != '\n') {
        i = at + 1;
        continue;
      }
      if (!line(std::string_view(buffer + start, at - start))) return;
      start = at + 2;
      i = start;
    }
    const std::size_t rest = filled - start;
    if (rest == kTFileBlockBytes) return;  // one line fills the whole buffer
    std::memmove(buffer, buffer + start, rest);
    filled = rest;
    // A CR in the last byte was not looked at: its LF may begin the next block.
    scan_from = rest > 0 ? rest - 1 : 0;
  }
}

}  // namespace tessaron
