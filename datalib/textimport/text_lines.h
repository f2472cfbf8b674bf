// A delimited text file held as its bytes with the offsets of its lines. Lines end at a line
// feed; a carriage return right before the line feed is not part of the line, one anywhere
// else is. A last line without a line feed is a line; an empty file has none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/file_read.h"

namespace tessaronlib {

// A file's bytes in memory of their own: once read, another program changing or truncating
// the file changes nothing here.
class FileBytes {
 public:
  FileBytes() = default;
  // A copy of `bytes`.
  explicit FileBytes(std::string_view bytes);

  // A bound on the lines of a file being read: the longest line taken, in bytes (its line
  // end aside), and, after a read refused for it, the 1-based number of the first longer
  // line.
  struct LineBound {
    std::size_t max_line_bytes = 0;
    std::int64_t too_long_line = 0;
  };

  // Reads the regular file at `path` whole, as fs::ReadFile does with the same answers, into
  // memory that is not cleared first (a large file asks for huge pages). With `bound`, a
  // line longer than its bound ends the reading there: kTooLarge, with the line's number in
  // the bound. *out is replaced only on success.
  static fs::ReadResult Read(const std::string& path, std::size_t max_bytes, FileBytes* out,
                             LineBound* bound = nullptr);

  std::string_view view() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

class TextLines {
 public:
  // The most bytes a file may hold (2 GiB): offsets into it are 32-bit, and a line's index
  // fits a LONG.
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 31;
  // The longest line a delimited import reads (64 MiB, its line end aside): room for the
  // most cells a line may have (CellIndex::kMaxColumns) of 64 bytes each. A longer line is
  // no export of rows and columns (a file without line breaks, a binary file); it is
  // refused as soon as the reading has passed the bound, not after the whole file.
  static constexpr std::size_t kMaxLineBytes = std::size_t{64} << 20;

  TextLines() = default;

  // The lines of a file's bytes. A UTF-8 byte-order mark at the start and zero bytes at the
  // end are dropped; nullopt when another zero byte remains (a binary or UTF-16 file) or
  // when there are more than kMaxBytes bytes.
  static std::optional<TextLines> FromBytes(FileBytes bytes);
  static std::optional<TextLines> FromBytes(std::string_view bytes) {
    return FromBytes(FileBytes(bytes));
  }

  std::size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  // The bytes of the file (after the byte-order mark); line and cell offsets index them.
  const char* data() const { return text_.data(); }
  std::size_t bytes() const { return text_.size(); }
  // Offsets of the first byte of line `i` and one past its last (without its line end).
  std::uint32_t Begin(std::size_t i) const { return starts_[i]; }
  std::uint32_t End(std::size_t i) const {
    std::uint32_t end = starts_[i + 1] - 1;  // the line feed, or the end of the bytes
    if (end < text_.size() && end > starts_[i] && text_[end - 1] == '\r') --end;
    return end;
  }
  std::string_view Line(std::size_t i) const { return text_.substr(Begin(i), End(i) - Begin(i)); }
  // False for a line that is not valid UTF-8, whose bytes are read as Windows-1252.
  bool IsUtf8(std::size_t i) const;

 private:
  FileBytes bytes_;
  std::string_view text_;  // bytes_ without the byte-order mark and the zero bytes at the end
  // The start of each line, then one past the last line's line feed, or, when the last
  // line has none, one past the end of the bytes.
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> cp1252_lines_;  // ascending
};

}  // namespace tessaronlib
