/*
 * Serializes sample tables to COM streams and reads them back. StreamWriter buffers small fields
 * and writes row arrays directly. When the stream offers IStreamShare, it hands row arrays over
 * together with a keeper object. Its first error sticks, and Finish flushes the buffer and reports
 * that error. StreamReader tracks the bytes left in the stream, so lengths are checked before
 * anything is allocated or read, and once a read fails every later one fails too. WriteTable and
 * ReadTable share one layout: header, names, properties, row count, column metadata, then each
 * column's values and mask. ReadTable can reuse a like table's rows instead of keeping copies.
 */
#include "data_model/table_codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/collection.h"
#include "base/type_library.h"
#include "data_model/memory_stream.h"
#include "local_objects.h"

namespace base {

namespace {

constexpr std::uint32_t kTableMagic = 0x42545354;  // "TSTB"
constexpr std::uint32_t kTableVersion = 1;
// Small writes collect in the buffer until it reaches this size, and Flush then sends them in one
// Write.
constexpr std::size_t kBufferSize = 1 << 16;
// Longest string either side accepts: beyond it the writer fails with E_INVALIDARG and the reader
// fails the stream.
constexpr std::uint32_t kMaxString = 1 << 20;
// ReadWhileEqual reads at most this many bytes per call to Bulk, so only one chunk buffer is held
// however long the column is.
constexpr std::size_t kCompareChunk = 1 << 16;

// Reads `size` stored bytes that are likely those at `peer`, a chunk at a time, up to and
// including the first chunk that differs, which stays in `chunk` (empty when none differs).
// *equal: the bytes read before that chunk.
bool ReadWhileEqual(StreamReader& r, const void* peer, std::size_t size,
                    std::vector<std::uint8_t>& chunk, std::size_t* equal) {
  const auto* p = static_cast<const std::uint8_t*>(peer);
  // equal grows only after a chunk has matched, so on a mismatch it counts the bytes before the
  // differing chunk. With size 150000, the first 65536 bytes match, then a differing second chunk
  // returns with equal 65536.
  for (*equal = 0; *equal < size; *equal += chunk.size()) {
    chunk.resize(std::min(kCompareChunk, size - *equal));
    if (!r.Bulk(chunk.data(), chunk.size())) return false;
    if (std::memcmp(chunk.data(), p + *equal, chunk.size()) != 0) return true;
  }
  // An empty chunk tells CompleteRead and ReadRowsLike that nothing differed.
  chunk.clear();
  return true;
}

// Fills `size` bytes at `to` after ReadWhileEqual: the equal bytes from `peer`, the chunk
// that differed, then the rest from the stream.
bool CompleteRead(StreamReader& r, void* to, const void* peer, std::size_t size, std::size_t equal,
                  const std::vector<std::uint8_t>& chunk) {
  auto* t = static_cast<std::uint8_t*>(to);
  if (equal > 0) std::memcpy(t, peer, equal);
  if (!chunk.empty()) std::memcpy(t + equal, chunk.data(), chunk.size());
  const std::size_t done = equal + chunk.size();
  // Continuing the example, 65536 bytes come from peer, the next 65536 from chunk, and the last
  // 18928 from the stream.
  return r.Bulk(t + done, size - done);
}

// Reads the stored rows of `column` where `peer` holds as many rows that are likely the
// same: when every stored byte equals the peer's, the column shares the peer's rows, as a
// copy of it would; else it gets rows of its own.
bool ReadRowsLike(StreamReader& r, SampleColumn& column, const SampleColumn& peer,
                  std::vector<std::uint8_t>& chunk) {
  // ReadTable calls this only when peer has the stored row count and that count is above zero.
  const std::size_t rows = peer.size(), value_bytes = rows * sizeof(double);
  std::size_t equal = 0;
  if (!ReadWhileEqual(r, peer.values().data(), value_bytes, chunk, &equal)) return false;
  ColumnRows& own = column.Own();
  // The values already differ, so the mask is read straight into this column's own storage without
  // comparing.
  if (equal < value_bytes) {
    own.values.resize(rows);
    own.mask.resize(rows);
    return CompleteRead(r, own.values.data(), peer.values().data(), value_bytes, equal, chunk) &&
           r.Bulk(own.mask.data(), rows);
  }
  // All values matched, so the mask is compared next, reusing equal and chunk.
  if (!ReadWhileEqual(r, peer.mask().data(), rows, chunk, &equal)) return false;
  if (equal == rows) {
    column.ShareRows(peer);
    return true;
  }
  // The values matched but the mask did not, so the values are copied from the peer; the stream is
  // already past them.
  CopyInto(own.values, peer.values());
  own.mask.resize(rows);
  return CompleteRead(r, own.mask.data(), peer.mask().data(), rows, equal, chunk);
}

}  // namespace

StreamWriter::StreamWriter(IStream* stream) : stream_(stream) {
  // Shared can pass row buffers to a stream that has IStreamShare, instead of writing them.
  if (stream_) share_ = QueryAs<IStreamShare>(stream_);
}

void StreamWriter::Small(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  buffer_.insert(buffer_.end(), p, p + size);
  if (buffer_.size() >= kBufferSize) Flush();
}

void StreamWriter::Str(const std::string& s) {
  // Fails the writer instead of writing a length the reader would reject.
  if (s.size() > kMaxString) {
    Fail(E_INVALIDARG);
    return;
  }
  U32(static_cast<std::uint32_t>(s.size()));
  Small(s.data(), s.size());
}

void StreamWriter::Flush() {
  if (buffer_.empty()) return;
  Put(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void StreamWriter::Bulk(const void* data, std::size_t size) {
  Flush();
  Put(data, size);
}

// Without IStreamShare this is a plain Bulk write. Otherwise the buffer is flushed first so field
// order is kept, and keeper goes along with the data.
void StreamWriter::Shared(const void* data, std::size_t size, IUnknown* keeper) {
  if (!share_) {
    Bulk(data, size);
    return;
  }
  Flush();
  count_ += size;
  if (size == 0 || FAILED(status_)) return;
  if (const HRESULT hr = share_->WriteShared(data, size, keeper); FAILED(hr)) status_ = hr;
}

// Bytes are counted in count_ before any check, so a writer with no stream, or one that has
// already failed, still totals what it was asked to write.
void StreamWriter::Put(const void* data, std::size_t size) {
  count_ += size;
  if (size == 0 || FAILED(status_) || !stream_) return;
  std::size_t written = 0;
  const HRESULT hr = stream_->Write(data, size, &written);
  if (FAILED(hr)) {
    status_ = hr;
  } else if (written != size) {
    // A short write counts as a failure, and every later Put is skipped once status_ holds it.
    status_ = STG_E_WRITEFAULT;
  }
}

HRESULT StreamWriter::Finish() {
  Flush();
  return status_;
}

// Asks the stream to grow to its current position plus bytes. Nothing happens if the stream takes
// shared buffers, lacks IStreamReserve or cannot report its position.
void PresizeFor(IStream* stream, std::uint64_t bytes) {
  ComPtr<IStreamReserve> reserve = QueryAs<IStreamReserve>(stream);
  std::uint64_t pos = 0;
  if (!reserve || QueryAs<IStreamShare>(stream) || FAILED(stream->Seek(0, STREAM_SEEK_CUR, &pos)))
    return;
  reserve->Reserve(pos + bytes);
}

StreamReader::StreamReader(IStream* stream) : stream_(stream) {
  std::uint64_t pos = 0;
  STATSTG st;
  if (!stream || FAILED(stream->Seek(0, STREAM_SEEK_CUR, &pos)) || FAILED(stream->Stat(&st)) ||
      st.size < pos) {
    ok_ = false;
    return;
  }
  // remaining_ bounds every later read, so a length from a damaged stream fails before driving an
  // allocation or reading past the end.
  remaining_ = st.size - pos;
}

bool StreamReader::Bulk(void* data, std::size_t size) {
  // Setting ok_ to false is permanent, so every later call fails too.
  if (!ok_ || size > remaining_) return ok_ = false;
  if (size == 0) return true;
  std::size_t read = 0;
  if (FAILED(stream_->Read(data, size, &read)) || read != size) return ok_ = false;
  remaining_ -= size;
  return true;
}

bool StreamReader::Skip(std::uint64_t size) {
  if (!ok_ || size > remaining_) return ok_ = false;
  if (size == 0) return true;
  // Seeks instead of reading, so skipped rows are never copied.
  if (FAILED(stream_->Seek(static_cast<std::int64_t>(size), STREAM_SEEK_CUR, nullptr))) {
    return ok_ = false;
  }
  remaining_ -= size;
  return true;
}

bool StreamReader::Str(std::string* s) {
  std::uint32_t size = 0;
  // The length is checked against both limits before assign allocates the string.
  if (!U32(&size) || size > kMaxString || size > remaining_) return ok_ = false;
  s->assign(size, '\0');
  return Bulk(s->data(), size);
}

void WriteCollection(StreamWriter& w, ICollection* collection) {
  ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(collection);
  if (!persist) {
    // A collection that cannot persist itself is written as absent and reads back as null.
    w.U8(0);
    return;
  }
  ComPtr<MemoryStream> buffer(new MemoryStream);
  // Saving to memory first lets the length precede the bytes; true clears the collection's dirty
  // flag.
  if (const HRESULT hr = persist->Save(buffer.get(), true); FAILED(hr)) {
    w.Fail(hr);
    return;
  }
  w.U8(1);
  w.U64(buffer->bytes().size());
  w.Bulk(buffer->bytes().data(), buffer->bytes().size());
}

bool ReadCollection(StreamReader& r, ComPtr<ICollection>* out) {
  *out = nullptr;
  std::uint8_t present = 0;
  if (!r.U8(&present) || present > 1) return false;
  if (!present) return true;
  std::uint64_t size = 0;
  // The size is checked against the bytes left before the buffer is allocated.
  if (!r.U64(&size) || size > r.remaining()) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!r.Bulk(bytes.data(), bytes.size())) return false;
  ComPtr<ICollection> collection = CreateLocal<ICollection>(base::kClsidCollection);
  ComPtr<IPersistStream> persist = collection.As<IPersistStream>();
  if (!persist) return false;
  ComPtr<MemoryStream> stream(new MemoryStream(std::move(bytes)));
  // S_FALSE, like any result other than S_OK, counts as failure, and *out stays null.
  if (persist->Load(stream.get()) != S_OK) return false;
  *out = collection;
  return true;
}

void WriteTable(StreamWriter& w, const TableContents& t) {
  w.U32(kTableMagic);
  w.U32(kTableVersion);
  w.Str(t.name);
  w.Str(t.structure_name);
  WriteCollection(w, t.properties.get());
  w.U64(t.rows);
  w.U32(static_cast<std::uint32_t>(t.columns.size()));
  for (const auto& c : t.columns) {
    const ColumnDef& d = c->def();
    w.Str(d.name);
    w.Str(d.unit);
    w.U8(static_cast<std::uint8_t>(d.type));
    w.U8(d.key ? 1 : 0);
    w.Str(c->caption());
    w.Str(c->DisplayUnitName());
    w.I32(c->decimals());
    w.U8(c->bool_option() ? 1 : 0);
    w.I32(c->long_option());
    WriteCollection(w, c->properties_if_any());
  }
  for (const auto& c : t.columns) {
    if (c->size() == 0) continue;
    // The column's keeper goes with both of its buffers to Shared.
    const ComPtr<IUnknown> keeper = c->KeepRows();
    // Each column stores rows*8 bytes of values then rows bytes of mask, which is the 9 bytes a
    // row that ReadTable expects.
    w.Shared(c->values().data(), c->values().size() * sizeof(double), keeper.get());
    w.Shared(c->mask().data(), c->mask().size(), keeper.get());
  }
}

// like, if given, is a table whose columns may hold the same rows. shared[i] == 1 marks column i
// as equal to like's, so its stored bytes are skipped instead of compared.
bool ReadTable(StreamReader& r, TableContents* out, const TableContents* like,
               const std::vector<std::uint8_t>* shared) {
  std::uint32_t magic = 0, version = 0;
  if (!r.U32(&magic) || magic != kTableMagic || !r.U32(&version) || version != kTableVersion) {
    return false;
  }
  TableContents t;
  std::uint64_t rows = 0;
  std::uint32_t columns = 0;
  if (!r.Str(&t.name) || !r.Str(&t.structure_name) || !ReadCollection(r, &t.properties) ||
      !r.U64(&rows) || !r.U32(&columns)) {
    return false;
  }
  // The row count must fit a LONG, and the column count must stay within kMaxColumns.
  if (rows > static_cast<std::uint64_t>(std::numeric_limits<LONG>::max()) ||
      columns > kMaxColumns) {
    return false;
  }
  // Every column needs 9 bytes a row; refuse counts the stream cannot hold before
  // allocating anything for them. A table gains rows only through its columns, so rows
  // without columns are damage (and would cost a column of that length at its first use).
  if (columns == 0 ? rows != 0 : rows > r.remaining() / (9ull * columns)) return false;
  t.rows = static_cast<std::size_t>(rows);
  for (std::uint32_t i = 0; i < columns; ++i) {
    ColumnDef def;
    std::uint8_t type = 0, key = 0, bool_option = 0;
    std::string caption, display_unit;
    std::int32_t decimals = 0, long_option = 0;
    ComPtr<ICollection> properties;
    // type accepts only 0 to 2, key and bool_option only 0 or 1, and decimals only 0 to 30.
    if (!r.Str(&def.name) || !r.Str(&def.unit) || !r.U8(&type) || type > 2 || !r.U8(&key) ||
        key > 1 || !r.Str(&caption) || !r.Str(&display_unit) || !r.I32(&decimals) || decimals < 0 ||
        decimals > 30 || !r.U8(&bool_option) || bool_option > 1 || !r.I32(&long_option) ||
        !ReadCollection(r, &properties)) {
      return false;
    }
    def.type = static_cast<ColumnType>(type);
    def.key = key != 0;
    // The column starts with no rows; the second loop fills them once all metadata is read, in the
    // order WriteTable uses.
    ComPtr<SampleColumn> column(new SampleColumn(std::move(def), 0));
    column->Restore(std::move(caption), display_unit, decimals, bool_option != 0, long_option,
                    std::move(properties));
    t.columns.push_back(std::move(column));
  }
  std::vector<std::uint8_t> chunk;
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    SampleColumn& c = *t.columns[i];
    // Checked again for each column, since earlier columns have used up stream bytes.
    if (t.rows > r.remaining() / 9) return false;
    // Rows can be reused only when like has the same nonzero row count and a column at this
    // position.
    if (like && like->rows == t.rows && t.rows > 0 && i < like->columns.size()) {
      if (shared && i < shared->size() && (*shared)[i] == 1) {
        if (!r.Skip(t.rows * 9ull)) return false;
        c.ShareRows(*like->columns[i]);
        continue;
      }
      if (!ReadRowsLike(r, c, *like->columns[i], chunk)) return false;
      continue;
    }
    // Otherwise the column gets rows of its own, read as values then mask.
    ColumnRows& rows = c.Own();
    rows.values.resize(t.rows);
    rows.mask.resize(t.rows);
    if (!r.Bulk(rows.values.data(), t.rows * sizeof(double)) || !r.Bulk(rows.mask.data(), t.rows)) {
      return false;
    }
  }
  *out = std::move(t);
  return true;
}

}  // namespace base
