/*
 * Allocates stream memory and grows byte vectors with a single copy. It also gives StreamContent
 * its three forms: bytes held in a StreamBytes, a ByteSource still reading from the file, or a
 * PieceBytes chain of shared and owned blocks. Small buffers come from malloc, and large ones from
 * anonymous mappings aligned to huge pages. Hold pulls a file or piece source into memory before
 * any in-place change. AppendShared switches the contents to pieces; after that, appends at the
 * end go through AppendCopy and readers walk the pieces with RunAt.
 */
#include "stream_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "storage/storage.h"

namespace storage {
namespace {

// 2 MiB. Buffers of four huge pages (8 MiB) or more are mapped; smaller ones come from malloc.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMapThreshold = 4 * kHugePage;

// Rounds up to a multiple of the huge-page size by masking the low bits, which works because
// kHugePage is a power of two: 5 MiB becomes 6 MiB, and 8 MiB stays 8 MiB.
std::size_t MappedLength(std::size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void* AllocateStreamMemory(std::size_t bytes) {
  if (bytes < kMapThreshold) {
    // malloc(0) may return null, so at least one byte is asked for, and null then always means
    // failure.
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
  }
  // Over-map by one huge page so that the buffer can start on a huge-page boundary.
  const std::size_t length = MappedLength(bytes);
  void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  // aligned is the first huge-page boundary at or after start. Example: length 8 MiB and start 1
  // MiB past a boundary: the 1 MiB head is unmapped, end is start + 10 MiB, and the 1 MiB tail
  // past aligned + length is unmapped. Exactly `length` bytes stay mapped.
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t end = start + length + kHugePage;
  if (end > aligned + length)
    ::munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeStreamMemory(void* p, std::size_t bytes) {
  if (!p) return;
  // This uses the same threshold as AllocateStreamMemory. The caller must pass the size it
  // allocated, because that size picks free or munmap and gives the mapped length.
  if (bytes < kMapThreshold) {
    std::free(p);
    return;
  }
  ::munmap(p, MappedLength(bytes));
}

// Builds a new vector at the requested capacity, copies the old bytes with one memcpy, then swaps.
// The old buffer is freed when `grown` leaves scope. If reserve throws, `bytes` is left unchanged.
void ReserveBytes(StreamBytes& bytes, std::size_t capacity) {
  if (capacity <= bytes.capacity()) return;
  if (capacity > bytes.max_size()) throw std::length_error("StreamBytes");
  StreamBytes grown;
  grown.reserve(capacity);
  // The resize stays within the reserved capacity, so it cannot reallocate.
  grown.resize(bytes.size());  // left as it comes: filled next
  if (!bytes.empty()) std::memcpy(grown.data(), bytes.data(), bytes.size());
  bytes.swap(grown);
}

void AppendBytes(StreamBytes& bytes, const void* data, std::size_t size) {
  if (size == 0) return;
  const std::size_t at = bytes.size();
  // The check is done before adding, so at + size cannot overflow.
  if (size > bytes.max_size() - at) throw std::length_error("StreamBytes");
  // Growth here is exact, to at + size. Callers that want geometric growth reserve first, as
  // PieceBytes::AddCopy does.
  if (at + size > bytes.capacity()) ReserveBytes(bytes, at + size);
  bytes.resize(at + size);
  std::memcpy(bytes.data() + at, data, size);
}

namespace {

class FileBytes : public ByteSource {
 public:
  FileBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  // Owns fd_, the duplicate made by OpenFileBytes, which is why copying is deleted.
  ~FileBytes() override { ::close(fd_); }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  std::uint64_t size() const override { return size_; }

  // The range check works against the size recorded at open without ever computing offset + size.
  // Partial reads and EINTR are retried; a zero return means end of file.
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) override {
    if (offset > size_ || size > size_ - offset) return false;
    auto* p = static_cast<std::uint8_t*>(out);
    while (size > 0) {
      const ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // an error, or the file shrank since it was opened
      p += n;
      offset += static_cast<std::uint64_t>(n);
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

class MemoryBytesSource : public ByteSource {
 public:
  // Does not own `data`; the caller must keep it alive.
  MemoryBytesSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint64_t size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) override {
    if (offset > size_ || size > size_ - offset) return false;
    if (size) std::memcpy(out, data_ + offset, size);
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace

// Each Piece records where it starts in the whole, and pieces are only appended, so pieces_ stays
// sorted by start. The first piece always starts at 0, because empty pieces are never added.
class PieceBytes : public ByteSource {
 public:
  std::uint64_t size() const override { return size_; }

  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) override {
    if (offset > size_ || size > size_ - offset) return false;
    auto* p = static_cast<std::uint8_t*>(out);
    while (size > 0) {
      const auto [run, length] = RunAt(offset);
      // Each pass copies at most the rest of one piece, so a read spanning pieces takes one memcpy
      // per piece.
      const std::size_t n = std::min(length, size);
      std::memcpy(p, run, n);
      p += n;
      offset += n;
      size -= n;
    }
    return true;
  }

  std::pair<const std::uint8_t*, std::size_t> RunAt(std::uint64_t offset) const {
    if (offset >= size_) return {nullptr, 0};
    // The last piece starting at or before `offset`.
    const auto it = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                                     [](std::uint64_t o, const Piece& p) { return o < p.start; });
    const Piece& piece = *(it - 1);
    const auto within = static_cast<std::size_t>(offset - piece.start);
    return {piece.Data() + within, piece.size - within};
  }

  void AddShared(const void* data, std::size_t size, ComPtr<IUnknown> keeper) {
    if (size == 0) return;
    // The piece points straight into caller memory; `keeper` is stored with it so that the memory
    // stays held for as long as the piece exists.
    pieces_.push_back({size_, static_cast<const std::uint8_t*>(data), size, std::move(keeper), {}});
    size_ += size;
  }

  // Appends a copy, to the stream's own block at the end when there is one (growing it
  // geometrically).
  void AddCopy(const void* data, std::size_t size) {
    if (size == 0) return;
    // A new owned block starts whenever the last piece is shared, so copies never land in caller
    // memory.
    if (pieces_.empty() || !pieces_.back().owned) {
      pieces_.push_back({size_, nullptr, 0, nullptr, std::make_shared<StreamBytes>()});
    }
    Piece& last = pieces_.back();
    StreamBytes& block = *last.owned;
    if (block.size() + size > block.capacity()) {
      // Doubling keeps a run of small appends linear overall, and the AppendBytes that follows
      // then fits without reallocating. Data() reads through `owned`, so the block is free to move
      // when it grows.
      ReserveBytes(block, std::max(block.size() + size, 2 * block.capacity()));
    }
    AppendBytes(block, data, size);
    last.size = block.size();
    size_ += size;
  }

  void AddOwned(StreamBytes bytes) {
    if (bytes.empty()) return;
    const std::size_t size = bytes.size();
    pieces_.push_back(
        {size_, nullptr, size, nullptr, std::make_shared<StreamBytes>(std::move(bytes))});
    size_ += size;
  }

 private:
  struct Piece {
    std::uint64_t start;
    const std::uint8_t* data;  // shared pieces
    std::size_t size;
    ComPtr<IUnknown> keeper;
    std::shared_ptr<StreamBytes> owned;  // the stream's own pieces
    const std::uint8_t* Data() const { return owned ? owned->data() : data; }
  };
  std::vector<Piece> pieces_;
  std::uint64_t size_ = 0;
};

HRESULT OpenFileBytes(int fd, std::shared_ptr<ByteSource>* out) {
  struct stat st;
  // st_size is taken once, here; growth of the file after opening is never seen.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return STG_E_ACCESSDENIED;
  // The source gets a close-on-exec duplicate of its own, so the caller may close `fd` afterwards.
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return STG_E_READFAULT;
  *out = std::make_shared<FileBytes>(own, static_cast<std::uint64_t>(st.st_size));
  return S_OK;
}

std::shared_ptr<ByteSource> MemoryBytes(const std::uint8_t* data, std::size_t size) {
  return std::make_shared<MemoryBytesSource>(data, size);
}

bool StreamContent::Read(std::uint64_t offset, void* out, std::size_t size,
                         std::size_t* copied) const {
  *copied = 0;
  const std::uint64_t total = this->size();
  // A read at or past the end, or of zero bytes, copies nothing and still succeeds.
  if (offset >= total || size == 0) return true;
  // The count is clamped to what remains: asking for 100 bytes at offset 90 of 120 copies 30.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, total - offset));
  if (source_) {
    if (!source_->ReadAt(offset, out, n)) return false;
  } else {
    std::memcpy(out, bytes_.data() + offset, n);
  }
  *copied = n;
  return true;
}

StreamBytes* StreamContent::Hold(HRESULT* hr) {
  if (!source_) return &bytes_;
  const std::uint64_t size = source_->size();
  StreamBytes bytes;
  try {
    // A source larger than a vector can hold is reported as out of memory.
    if (size > bytes.max_size()) throw std::bad_alloc();
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::exception&) {
    *hr = E_OUTOFMEMORY;
    return nullptr;
  }
  if (!source_->ReadAt(0, bytes.data(), bytes.size())) {
    *hr = STG_E_READFAULT;
    return nullptr;
  }
  // The contents switch to memory only after a full read; on failure, source_ is left as it was.
  bytes_ = std::move(bytes);
  source_ = nullptr;
  // pieces_ aliases source_, so it must be cleared together with it.
  pieces_ = nullptr;
  return &bytes_;
}

bool StreamContent::AppendShared(const void* data, std::size_t size, ComPtr<IUnknown> keeper,
                                 HRESULT* hr) {
  try {
    if (!pieces_) {
      // The bytes so far (read first when they are in a file) become the first piece.
      StreamBytes* held = Hold(hr);
      if (!held) return false;
      auto pieces = std::make_shared<PieceBytes>();
      pieces->AddOwned(std::move(*held));
      // The moved-from vector is reset to a known empty state; from here on, size() comes from
      // source_.
      bytes_ = StreamBytes();
      // pieces_ is a raw alias of the PieceBytes that source_ owns, so both are set together.
      pieces_ = pieces.get();
      source_ = std::move(pieces);
    }
    pieces_->AddShared(data, size, std::move(keeper));
    return true;
  } catch (const std::bad_alloc&) {
    *hr = E_OUTOFMEMORY;
    return false;
  }
}

// Requires in_pieces(): pieces_ is dereferenced without a check. Length errors are reported as out
// of memory, the same as allocation failures.
bool StreamContent::AppendCopy(const void* data, std::size_t size) {
  try {
    pieces_->AddCopy(data, size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

std::pair<const std::uint8_t*, std::size_t> StreamContent::RunAt(std::uint64_t offset) const {
  if (pieces_) return pieces_->RunAt(offset);
  // A file source has no run in memory, so callers must fall back to Read.
  if (source_ || offset >= bytes_.size()) return {nullptr, 0};
  return {bytes_.data() + offset, bytes_.size() - static_cast<std::size_t>(offset)};
}

}  // namespace storage
