#include "textimport/text_lines.h"

#include <algorithm>
#include <cstring>

#include "textimport/text_encoding.h"

namespace tessaronlib {

std::optional<TextLines> TextLines::FromBytes(std::string bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  const std::size_t kept = bytes.find_last_not_of('\0');
  bytes.resize(kept == std::string::npos ? 0 : kept + 1);
  if (bytes.size() > kMaxBytes) return std::nullopt;
  if (std::memchr(bytes.data(), '\0', bytes.size())) return std::nullopt;

  TextLines t;
  const std::size_t n = bytes.size();
  if (n > 0) {
    t.starts_.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 2);
    const char* base = bytes.data();
    std::size_t begin = 0;
    t.starts_.push_back(0);
    while (begin < n) {
      const void* lf = std::memchr(base + begin, '\n', n - begin);
      begin = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) + 1 : n + 1;
      t.starts_.push_back(static_cast<std::uint32_t>(begin));
    }
  }
  t.bytes_ = std::move(bytes);
  if (!IsValidUtf8(t.bytes_)) {
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (!IsValidUtf8(t.Line(i))) t.cp1252_lines_.push_back(static_cast<std::uint32_t>(i));
    }
  }
  return t;
}

std::uint32_t TextLines::End(std::size_t i) const {
  std::uint32_t end = starts_[i + 1] - 1;  // the line feed, or the end of the bytes
  if (end < bytes_.size() && end > starts_[i] && bytes_[end - 1] == '\r') --end;
  return end;
}

bool TextLines::IsUtf8(std::size_t i) const {
  return !std::binary_search(cp1252_lines_.begin(), cp1252_lines_.end(),
                             static_cast<std::uint32_t>(i));
}

}  // namespace tessaronlib
