/*
 * Implements the stream over a byte vector with one position that Read, Write and Seek share; a
 * seek may pass the end without changing the size, and SetSize leaves the position where it is.
 */
#include "data_model/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace base {

HRESULT MemoryStream::Read(void* buffer, std::size_t size, std::size_t* read) {
  if (!buffer && size) return STG_E_INVALIDPOINTER;
  // A position at or past the end reads nothing, and this check keeps the subtraction from
  // wrapping.
  const std::size_t n = pos_ < bytes_.size() ? std::min(size, bytes_.size() - pos_) : 0;
  if (n) std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  if (read) *read = n;
  // Reading fewer bytes than asked gives S_FALSE.
  return n == size ? S_OK : S_FALSE;
}

HRESULT MemoryStream::Write(const void* data, std::size_t size, std::size_t* written) {
  if (!data && size) return STG_E_INVALIDPOINTER;
  // A write past the end grows the vector and fills any gap left by a seek with zeros: at position
  // 10 in 4 bytes, writing 2 gives 12 bytes.
  if (pos_ + size > bytes_.size()) bytes_.resize(pos_ + size);
  if (size) std::memcpy(bytes_.data() + pos_, data, size);
  pos_ += size;
  if (written) *written = size;
  return S_OK;
}

HRESULT MemoryStream::Seek(std::int64_t offset, STREAM_SEEK origin, std::uint64_t* position) {
  std::int64_t base = 0;
  if (origin == STREAM_SEEK_CUR) base = static_cast<std::int64_t>(pos_);
  if (origin == STREAM_SEEK_END) base = static_cast<std::int64_t>(bytes_.size());
  const std::int64_t target = base + offset;
  if (target < 0) return STG_E_INVALIDFUNCTION;
  pos_ = static_cast<std::size_t>(target);
  if (position) *position = pos_;
  return S_OK;
}

HRESULT MemoryStream::SetSize(std::uint64_t size) {
  bytes_.resize(size);
  return S_OK;
}

HRESULT MemoryStream::Stat(STATSTG* out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = STATSTG{};
  out->type = STGTY_STREAM;
  out->size = bytes_.size();
  return S_OK;
}

}  // namespace base
