#include "textimport/text_lines.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "textimport/byte_words.h"
#include "textimport/text_encoding.h"

namespace tessaronlib {
namespace {

// `size` bytes of new memory, not cleared. A large block asks for huge pages, so that its
// first touch costs a page fault every 2 MB rather than every 4 KB (advice only).
std::unique_ptr<char[]> NewBytes(std::size_t size) {
  std::unique_ptr<char[]> bytes(new char[size]);
  constexpr std::size_t kLarge = std::size_t{4} << 20;
  constexpr std::uintptr_t kPage = 4096;
  if (size >= kLarge) {
    const auto at = reinterpret_cast<std::uintptr_t>(bytes.get());
    const std::uintptr_t start = (at + kPage - 1) & ~(kPage - 1), end = (at + size) & ~(kPage - 1);
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  }
  return bytes;
}

}  // namespace

FileBytes::FileBytes(std::string_view bytes) : data_(NewBytes(bytes.size())), size_(bytes.size()) {
  std::copy(bytes.begin(), bytes.end(), data_.get());
}

fs::ReadResult FileBytes::Read(const std::string& path, std::size_t max_bytes, FileBytes* out,
                               LineBound* bound) {
  fs::ReadableFile file;
  if (fs::ReadResult opened = file.Open(path); !opened.ok()) return opened;
  max_bytes = std::min(max_bytes, std::numeric_limits<std::size_t>::max() - 1);
  const auto expected = static_cast<std::size_t>(file.size());
  if (expected > max_bytes) return {fs::ReadError::kTooLarge, 0};
  // With a bound the file is read a block at a time, so that a line beyond it ends the
  // reading early; each block is looked through for its line feeds once.
  constexpr std::size_t kBlock = std::size_t{8} << 20;
  std::size_t line_start = 0;
  std::int64_t lines = 0;
  // Whether the bytes [from, to) just read pass the bound: a line ended there, or the one
  // still open, longer than it (a CR right before its end aside).
  const auto passes_bound = [&](std::size_t from, std::size_t to, const char* bytes) {
    const auto too_long = [&](std::size_t end) {
      std::size_t n = end - line_start;
      if (n > 0 && bytes[end - 1] == '\r') --n;
      if (n <= bound->max_line_bytes) return false;
      bound->too_long_line = lines + 1;
      return true;
    };
    for (const char* lf = static_cast<const char*>(std::memchr(bytes + from, '\n', to - from)); lf;
         lf = static_cast<const char*>(std::memchr(lf + 1, '\n', bytes + to - (lf + 1)))) {
      const auto at = static_cast<std::size_t>(lf - bytes);
      if (too_long(at)) return true;
      line_start = at + 1;
      ++lines;
    }
    return too_long(to);
  };
  // One byte more than expected, to see a file that grew.
  std::size_t room = expected + 1, got = 0;
  std::unique_ptr<char[]> bytes = NewBytes(room);
  for (;;) {
    if (got == room) {
      if (got > max_bytes) return {fs::ReadError::kTooLarge, 0};
      const std::size_t more = std::min(max_bytes + 1 - got, got + 65536);
      std::unique_ptr<char[]> grown = NewBytes(room + more);
      std::copy(bytes.get(), bytes.get() + got, grown.get());
      bytes = std::move(grown);
      room += more;
    }
    const std::size_t want = bound ? std::min(room - got, kBlock) : room - got;
    const std::int64_t n = file.Read(bytes.get() + got, want);
    if (n < 0) return {fs::ReadError::kReadFailed, errno};
    if (n == 0) break;
    if (bound && passes_bound(got, got + static_cast<std::size_t>(n), bytes.get())) {
      return {fs::ReadError::kTooLarge, 0};
    }
    got += static_cast<std::size_t>(n);
  }
  if (got > max_bytes) return {fs::ReadError::kTooLarge, 0};
  if (bound) bound->too_long_line = 0;
  out->data_ = std::move(bytes);
  out->size_ = got;
  return {};
}

std::optional<TextLines> TextLines::FromBytes(FileBytes bytes) {
  TextLines t;
  t.bytes_ = std::move(bytes);
  std::string_view text = t.bytes_.view();
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::size_t kept = text.find_last_not_of('\0');
  text = text.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
  if (text.size() > kMaxBytes) return std::nullopt;
  t.text_ = text;
  const std::size_t n = text.size();
  if (n == 0) return t;

  // One pass, sixteen bytes at a time: zero bytes, line feeds and any byte beyond ASCII.
  const char* p = text.data();
  words::Block high{};
  words::Lanes zero{};
  t.starts_.reserve(n / 32 + 2);
  t.starts_.push_back(0);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const words::Block b = words::LoadBlock(p + i);
    high |= b;
    zero |= b == 0;
    std::uint64_t lf[2];
    words::MarkedHalves(b == '\n', lf);
    for (int k = 0; k < 2; ++k) {
      for (std::uint64_t m = lf[k]; m; m &= m - 1) {
        t.starts_.push_back(static_cast<std::uint32_t>(i + 8 * k + words::FirstMarked(m) + 1));
      }
    }
  }
  std::uint64_t halves[2];
  words::MarkedHalves(zero, halves);
  if (halves[0] | halves[1]) return std::nullopt;
  std::uint64_t beyond_ascii = 0;
  for (int k = 0; k < 16; ++k) beyond_ascii |= high[k];
  for (; i < n; ++i) {
    if (p[i] == '\0') return std::nullopt;
    beyond_ascii |= static_cast<unsigned char>(p[i]);
    if (p[i] == '\n') t.starts_.push_back(static_cast<std::uint32_t>(i + 1));
  }
  if (t.starts_.back() != n) t.starts_.push_back(static_cast<std::uint32_t>(n + 1));

  if ((beyond_ascii & 0x80) && !IsValidUtf8(text)) {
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
