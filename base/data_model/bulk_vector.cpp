/*
 * Supplies the huge-page advice that UninitialisedAllocator asks for on each allocation.
 */
#include "data_model/bulk_vector.h"

#include <sys/mman.h>

namespace base {

namespace {
constexpr std::size_t kLargeBlockBytes = std::size_t{4} << 20;
constexpr std::uintptr_t kPage = 4096;
}  // namespace

void AdviseHugePages(void* data, std::size_t bytes) {
  if (bytes < kLargeBlockBytes) return;
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  // Start rounds up and end rounds down to 4096: data at 0x1010 with 8 MiB gives 0x2000 to
  // 0x801000.
  const std::uintptr_t start = (at + kPage - 1) & ~(kPage - 1), end = (at + bytes) & ~(kPage - 1);
  ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace base
