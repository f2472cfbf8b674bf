#include "stream_bytes.h"

#include <sys/mman.h>

#include <cstdlib>

namespace storage {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMapThreshold = 4 * kHugePage;

std::size_t MappedLength(std::size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void* AllocateStreamMemory(std::size_t bytes) {
  if (bytes < kMapThreshold) {
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
  }
  // Over-map by one huge page so that the buffer can start on a huge-page boundary.
  const std::size_t length = MappedLength(bytes);
  void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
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
  if (bytes < kMapThreshold) {
    std::free(p);
    return;
  }
  ::munmap(p, MappedLength(bytes));
}

}  // namespace storage
