// MemoryStream: an IStream over a byte vector, for the framed collection blobs inside the
// data model's stored form (and for tests and fuzzing of that form).
#pragma once

#include <cstdint>
#include <vector>

#include "com/object.h"
#include "storage/storage.h"

namespace base {

class MemoryStream : public ComObject<MemoryStream, IStream> {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  HRESULT Read(void* buffer, std::size_t size, std::size_t* read) override;
  HRESULT Write(const void* data, std::size_t size, std::size_t* written) override;
  HRESULT Seek(std::int64_t offset, STREAM_SEEK origin, std::uint64_t* position) override;
  HRESULT SetSize(std::uint64_t size) override;
  HRESULT Stat(STATSTG* out) override;

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace base
