// The stored form of sample tables and their collections inside a stream: little-endian,
// length-prefixed, versioned. Whole columns move in single copies: a save hands each to a
// stream that refers to it where it is (else copies it into room reserved there), a load reads each
// from the stream (for a large stream of a compound file, straight from the file) into the column's
// own memory, or, for a column likely to hold rows already loaded, compares them a chunk at a time
// and shares them. Reading is bounded by the bytes left in the stream: no count or length is
// trusted beyond what the stream can still hold, so a damaged or truncated stream fails cleanly.
//
//   table      := "TSTB" u32 version(1) str name, str structure name, collection properties,
//                 u64 rows, u32 columns, column header x columns, column data x columns
//   header     := str name, str unit, u8 type (0 DOUBLE, 1 LONG, 2 VariantDate), u8 key,
//                 str caption, str display unit, i32 decimals, u8 bool option,
//                 i32 long option, collection properties
//   data       := f64 x rows (storage unit), u8 mask x rows
//   collection := u8 present, [u64 size, the collection's own stream form]
//   str        := u32 size (at most 1 MiB), bytes
#pragma once

#include "data_model/sample_table_object.h"

#include <cstdint>
#include <string>
#include <vector>

#include "com/com_ptr.h"
#include "storage/storage.h"

struct ICollection;

namespace base {

class StreamWriter {
 public:
  // Writes to `stream`; with null it only counts the bytes (see PresizeFor).
  explicit StreamWriter(IStream* stream);
  void U8(std::uint8_t v) { Small(&v, 1); }
  void U32(std::uint32_t v) { Small(&v, 4); }
  void I32(std::int32_t v) { Small(&v, 4); }
  void U64(std::uint64_t v) { Small(&v, 8); }
  // A string longer than the reader takes is refused (the writer fails), so that no stream is
  // written that cannot be read back.
  void Str(const std::string& s);
  // Writes `size` bytes straight through to the stream (after what is buffered).
  void Bulk(const void* data, std::size_t size);
  // As Bulk, but a stream that can take bytes without copying them (IStreamShare) refers to
  // them, holding `keeper`, which keeps them alive and unchanged.
  void Shared(const void* data, std::size_t size, IUnknown* keeper);
  // Records a failure of the caller's own (the first one counts).
  void Fail(HRESULT hr) {
    if (SUCCEEDED(status_)) status_ = hr;
  }
  // Flushes and answers the first failure (S_OK when every write succeeded).
  HRESULT Finish();
  // The bytes written (or counted) so far.
  std::uint64_t count() const { return count_ + buffer_.size(); }

 private:
  void Small(const void* data, std::size_t size);
  void Flush();
  // Writes straight to the stream.
  void Put(const void* data, std::size_t size);

  IStream* stream_;
  ComPtr<IStreamShare> share_;
  std::vector<std::uint8_t> buffer_;
  HRESULT status_ = S_OK;
  std::uint64_t count_ = 0;
};

// Makes room in `stream` once for `bytes` more from its position (when it can reserve room:
// IStreamReserve, and cannot take the columns without a copy: IStreamShare), so that a large
// save copies each column once, into place, instead of growing the stream step by step. The
// stream's size stays; failure is harmless.
void PresizeFor(IStream* stream, std::uint64_t bytes);

class StreamReader {
 public:
  // Reads from the stream's current position to its end.
  explicit StreamReader(IStream* stream);
  bool ok() const { return ok_; }
  std::uint64_t remaining() const { return remaining_; }
  bool U8(std::uint8_t* v) { return Bulk(v, 1); }
  bool U32(std::uint32_t* v) { return Bulk(v, 4); }
  bool I32(std::int32_t* v) { return Bulk(v, 4); }
  bool U64(std::uint64_t* v) { return Bulk(v, 8); }
  bool Str(std::string* s);
  // Reads exactly `size` bytes; false (and the reader failed) when fewer remain.
  bool Bulk(void* data, std::size_t size);
  // Passes over `size` bytes without reading them; as Bulk when fewer remain.
  bool Skip(std::uint64_t size);

 private:
  IStream* stream_;
  std::uint64_t remaining_ = 0;
  bool ok_ = true;
};

void WriteCollection(StreamWriter& w, ICollection* collection);
bool ReadCollection(StreamReader& r, ComPtr<ICollection>* out);

void WriteTable(StreamWriter& w, const TableContents& table);
// Reads a table into *out (unchanged on failure). With `like`, a table likely to hold the
// same rows (a working table beside the raw table it was made from), a column stored with
// exactly the rows of the column at its position in `like` shares them instead of holding
// them twice. A column whose byte in `shared` is 1 was saved sharing those rows: its stored
// rows are passed over unread (when `like` has as many rows) and shared.
bool ReadTable(StreamReader& r, TableContents* out, const TableContents* like = nullptr,
               const std::vector<std::uint8_t>* shared = nullptr);

}  // namespace base
