#include "textimport/text_lines.h"

#include <algorithm>
#include <cstring>

#include "textimport/byte_words.h"
#include "textimport/text_encoding.h"

namespace tessaronlib {

TextLines::TextLines(TextLines&& other) noexcept { *this = std::move(other); }

TextLines& TextLines::operator=(TextLines&& other) noexcept {
  // A moved string may keep its bytes in place or not: the view is rebuilt on them.
  const std::size_t offset = other.text_.data() - other.bytes_.data(), size = other.text_.size();
  bytes_ = std::move(other.bytes_);
  text_ = std::string_view(bytes_).substr(offset, size);
  starts_ = std::move(other.starts_);
  cp1252_lines_ = std::move(other.cp1252_lines_);
  other.text_ = {};
  return *this;
}

std::optional<TextLines> TextLines::FromBytes(std::string bytes) {
  TextLines t;
  t.bytes_ = std::move(bytes);
  std::string_view text = t.bytes_;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::size_t kept = text.find_last_not_of('\0');
  text = text.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
  if (text.size() > kMaxBytes) return std::nullopt;
  t.text_ = text;
  const std::size_t n = text.size();
  if (n == 0) return t;

  // One pass, 32 bytes at a time: zero bytes, line feeds and any byte beyond ASCII.
  const char* p = text.data();
  std::uint64_t high = 0;
  t.starts_.reserve(n / 32 + 2);
  t.starts_.push_back(0);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    using namespace words;
    const std::uint64_t w[4] = {Load(p + i), Load(p + i + 8), Load(p + i + 16), Load(p + i + 24)};
    high |= w[0] | w[1] | w[2] | w[3];
    if (ZeroBytes(w[0]) | ZeroBytes(w[1]) | ZeroBytes(w[2]) | ZeroBytes(w[3])) return std::nullopt;
    std::uint64_t lf[4];
    for (int k = 0; k < 4; ++k) lf[k] = BytesEqual(w[k], '\n');
    if (!(lf[0] | lf[1] | lf[2] | lf[3])) continue;
    for (int k = 0; k < 4; ++k) {
      for (std::uint64_t m = lf[k]; m; m &= m - 1) {
        t.starts_.push_back(static_cast<std::uint32_t>(i + 8 * k + FirstMarked(m) + 1));
      }
    }
  }
  for (; i < n; ++i) {
    if (p[i] == '\0') return std::nullopt;
    high |= static_cast<unsigned char>(p[i]);
    if (p[i] == '\n') t.starts_.push_back(static_cast<std::uint32_t>(i + 1));
  }
  if (t.starts_.back() != n) t.starts_.push_back(static_cast<std::uint32_t>(n + 1));

  if ((high & words::kHighBits) && !IsValidUtf8(text)) {
    for (std::size_t line = 0; line < t.size(); ++line) {
      if (!IsValidUtf8(t.Line(line))) t.cp1252_lines_.push_back(static_cast<std::uint32_t>(line));
    }
  }
  return t;
}

bool TextLines::IsUtf8(std::size_t i) const {
  return !std::binary_search(cp1252_lines_.begin(), cp1252_lines_.end(),
                             static_cast<std::uint32_t>(i));
}

}  // namespace tessaronlib
