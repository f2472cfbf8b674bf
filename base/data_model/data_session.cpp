#include "data_model/data_session_object.h"
#include "data_model/sample_table_object.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/collection.h"
#include "base/type_library.h"
#include "com/error_info.h"
#include "data_model/table_codec.h"
#include "local_objects.h"
#include "text/ascii.h"

namespace base {

namespace {

constexpr char kSource[] = "Base.DataSession";
constexpr std::uint32_t kSessionMagic = 0x53445354;  // "TSDS"
constexpr std::uint32_t kSessionVersion = 1;
constexpr std::uint32_t kSharesMagic = 0x48535354;  // "TSSH"
constexpr std::uint32_t kMaxTables = 1 << 16;

HRESULT Fail(const std::string& what, HRESULT hr = E_INVALIDARG) {
  return ReportError(IDataSession::kIid, what, hr, kSource);
}

HRESULT Hand(const ComPtr<ISampleTable>& table, ISampleTable** out) {
  if (!table) return S_FALSE;
  return table.CopyTo(out);
}

bool WriteTables(StreamWriter& w, const std::vector<ComPtr<ISampleTable>>& tables) {
  w.U32(static_cast<std::uint32_t>(tables.size()));
  for (const auto& t : tables) {
    auto* table = dynamic_cast<SampleTable*>(t.get());
    if (!table) return false;
    WriteTable(w, table->contents());
  }
  return true;
}

// Per working table, one byte per column: 1 when the column holds the very rows of the
// column at its position in the raw table of the same index (as the source processing leaves
// them), else 0.
using SharedColumns = std::vector<std::vector<std::uint8_t>>;

SharedColumns SharedColumnsOf(const std::vector<ComPtr<ISampleTable>>& raw,
                              const std::vector<ComPtr<ISampleTable>>& tables) {
  SharedColumns shared;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const auto* work = dynamic_cast<const SampleTable*>(tables[i].get());
    const auto* peer = i < raw.size() ? dynamic_cast<const SampleTable*>(raw[i].get()) : nullptr;
    std::vector<std::uint8_t>& flags = shared.emplace_back(work->contents().columns.size(), 0);
    if (!peer || peer->contents().rows != work->contents().rows || work->contents().rows == 0) {
      continue;
    }
    const auto& columns = work->contents().columns;
    for (std::size_t k = 0; k < columns.size() && k < peer->contents().columns.size(); ++k) {
      flags[k] = columns[k]->SharesRowsWith(*peer->contents().columns[k]) ? 1 : 0;
    }
  }
  return shared;
}

// The shared columns follow the tables, where earlier readers pass over them unread:
//   "TSSH" u32 tables, (u32 columns, u8 x columns) x tables, u32 size, "TSSH"
// with `size` the bytes from the first magic to the end. Written only when some column is
// shared.
void WriteSharedColumns(StreamWriter& w, const SharedColumns& shared) {
  std::uint32_t size = 16;
  bool any = false;
  for (const auto& flags : shared) {
    size += 4 + static_cast<std::uint32_t>(flags.size());
    any = any || std::find(flags.begin(), flags.end(), 1) != flags.end();
  }
  if (!any) return;
  w.U32(kSharesMagic);
  w.U32(static_cast<std::uint32_t>(shared.size()));
  for (const auto& flags : shared) {
    w.U32(static_cast<std::uint32_t>(flags.size()));
    for (const std::uint8_t f : flags) w.U8(f);
  }
  w.U32(size);
  w.U32(kSharesMagic);
}

// The shared columns at the end of the stream's bytes [start, end), with their size; nullopt
// when the stream ends otherwise. The stream's position is left anywhere.
std::optional<std::pair<SharedColumns, std::uint32_t>> ReadSharedColumns(IStream* stm,
                                                                         std::uint64_t start,
                                                                         std::uint64_t end) {
  if (end - start < 24 ||
      FAILED(stm->Seek(static_cast<std::int64_t>(end - 8), STREAM_SEEK_SET, nullptr))) {
    return std::nullopt;
  }
  StreamReader tail(stm);
  std::uint32_t size = 0, magic = 0;
  if (!tail.U32(&size) || !tail.U32(&magic) || magic != kSharesMagic || size < 16 ||
      size > end - start ||
      FAILED(stm->Seek(static_cast<std::int64_t>(end - size), STREAM_SEEK_SET, nullptr))) {
    return std::nullopt;
  }
  StreamReader r(stm);
  std::uint32_t count = 0;
  if (!r.U32(&magic) || magic != kSharesMagic || !r.U32(&count) || count > kMaxTables) {
    return std::nullopt;
  }
  SharedColumns shared;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t columns = 0;
    if (!r.U32(&columns) || columns > r.remaining()) return std::nullopt;
    std::vector<std::uint8_t>& flags = shared.emplace_back(columns);
    if (!r.Bulk(flags.data(), flags.size())) return std::nullopt;
  }
  if (r.remaining() != 8) return std::nullopt;
  return std::pair(std::move(shared), size);
}

// Reads the stored tables into *out; with `like`, table i is read beside table i of `like`
// (the raw tables that working tables are made from), sharing the rows it holds as well, and
// with `shared` passing over the rows it says are shared.
bool ReadTables(StreamReader& r, std::vector<ComPtr<ISampleTable>>* out,
                const std::vector<ComPtr<ISampleTable>>* like = nullptr,
                const SharedColumns* shared = nullptr) {
  std::uint32_t count = 0;
  if (!r.U32(&count) || count > kMaxTables) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto* peer =
        like && i < like->size() ? dynamic_cast<const SampleTable*>((*like)[i].get()) : nullptr;
    const std::vector<std::uint8_t>* flags = shared && i < shared->size() ? &(*shared)[i] : nullptr;
    TableContents contents;
    if (!ReadTable(r, &contents, peer ? &peer->contents() : nullptr, flags)) return false;
    ComPtr<SampleTable> table(new SampleTable(std::move(contents)));
    out->emplace_back(static_cast<SampleTableFace*>(table.get()));
  }
  return true;
}

struct StoredSession {
  ComPtr<ICollection> info;
  std::vector<ComPtr<ISampleTable>> raw, tables;
};

// Reads a stored session from `start`; with `shared`, its tables must end at `tables_end`.
bool ReadSession(IStream* stm, std::uint64_t start, const SharedColumns* shared,
                 std::uint64_t tables_end, StoredSession* out) {
  if (FAILED(stm->Seek(static_cast<std::int64_t>(start), STREAM_SEEK_SET, nullptr))) return false;
  StreamReader r(stm);
  std::uint32_t magic = 0, version = 0;
  StoredSession s;
  if (!r.U32(&magic) || magic != kSessionMagic || !r.U32(&version) || version != kSessionVersion ||
      !ReadCollection(r, &s.info) || !ReadTables(r, &s.raw) ||
      !ReadTables(r, &s.tables, &s.raw, shared)) {
    return false;
  }
  std::uint64_t at = 0;
  if (shared && (FAILED(stm->Seek(0, STREAM_SEEK_CUR, &at)) || at != tables_end)) return false;
  *out = std::move(s);
  return true;
}

}  // namespace

HRESULT DataSession::get_Count(LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(tables_.size());
  return S_OK;
}

HRESULT DataSession::get_Item(const Variant& key, ISampleTable** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (key.vt() == VT_BSTR) {
    for (const auto& t : tables_) {
      std::string name;
      t->get_Name(&name);
      if (text::EqualsIgnoreCase(name, key.bstrVal())) return Hand(t, out);
    }
    return S_FALSE;
  }
  LONG index = -1;
  if (key.vt() == VT_R8 && std::trunc(key.dblVal()) != key.dblVal()) return S_FALSE;
  if (FAILED(VariantToLong(key, &index)) || index < 0 ||
      static_cast<std::size_t>(index) >= tables_.size()) {
    return S_FALSE;
  }
  return Hand(tables_[index], out);
}

HRESULT DataSession::Remove(LONG index) {
  if (index < 0 || static_cast<std::size_t>(index) >= tables_.size()) return S_FALSE;
  tables_.erase(tables_.begin() + index);
  return S_OK;
}

HRESULT DataSession::get_RawCount(LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(raw_.size());
  return S_OK;
}

HRESULT DataSession::get_RawItem(LONG index, ISampleTable** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (index < 0 || static_cast<std::size_t>(index) >= raw_.size()) return S_FALSE;
  return Hand(raw_[index], out);
}

HRESULT DataSession::get_Info(ICollection** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!info_) {
    info_ = CreateLocal<ICollection>(base::kClsidCollection);
    if (!info_) return Fail("cannot create the information collection", E_FAIL);
  }
  return info_.CopyTo(out);
}

HRESULT DataSession::putref_Info(ICollection* info) {
  info_ = info;  // null: a new empty one on the next get
  return S_OK;
}

HRESULT DataSession::Clear() {
  tables_.clear();
  raw_.clear();
  info_ = nullptr;
  return S_OK;
}

HRESULT DataSession::Add(ISampleTable* table) {
  if (!table) return Fail("no table");
  tables_.emplace_back(table);
  return S_OK;
}

HRESULT DataSession::AddRaw(ISampleTable* table) {
  if (!table) return Fail("no table");
  raw_.emplace_back(table);
  return S_OK;
}

void DataSession::SetFirstTable(ComPtr<ISampleTable> table) {
  if (tables_.empty()) {
    tables_.push_back(std::move(table));
  } else {
    tables_[0] = std::move(table);
  }
}

void* DataSession::ExtraInterface(const IID& iid) {
  if (iid == IPersist::kIid) return static_cast<IPersist*>(static_cast<IPersistStream*>(this));
  return nullptr;
}

HRESULT DataSession::GetClassID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = base::kClsidDataSession;
  return S_OK;
}

bool DataSession::WriteSession(StreamWriter& w) const {
  w.U32(kSessionMagic);
  w.U32(kSessionVersion);
  WriteCollection(w, info_.get());
  if (!WriteTables(w, raw_) || !WriteTables(w, tables_)) return false;
  WriteSharedColumns(w, SharedColumnsOf(raw_, tables_));
  return true;
}

HRESULT DataSession::Save(IStream* stm, bool) {
  if (!stm) return Fail("no stream", E_POINTER);
  StreamWriter counter(nullptr);
  if (!WriteSession(counter)) return Fail("a table of the session is not a Base sample table");
  PresizeFor(stm, counter.count());
  StreamWriter w(stm);
  WriteSession(w);
  if (const HRESULT hr = w.Finish(); FAILED(hr)) {
    return Fail("the data session could not be written", hr);
  }
  return S_OK;
}

HRESULT DataSession::Load(IStream* stm) {
  if (!stm) return Fail("no stream", E_POINTER);
  std::uint64_t start = 0;
  STATSTG st;
  if (FAILED(stm->Seek(0, STREAM_SEEK_CUR, &start)) || FAILED(stm->Stat(&st)) || st.size < start) {
    return Fail("the stored data session is damaged", STG_E_READFAULT);
  }
  // A stream that ends in shared columns is read by them, provided its tables end where they
  // begin; any other is read (again) comparing the working tables' rows with the raw ones.
  StoredSession stored;
  const auto shared = ReadSharedColumns(stm, start, st.size);
  if (!(shared && ReadSession(stm, start, &shared->first, st.size - shared->second, &stored)) &&
      !ReadSession(stm, start, nullptr, 0, &stored)) {
    return Fail("the stored data session is damaged", STG_E_READFAULT);
  }
  info_ = std::move(stored.info);
  raw_ = std::move(stored.raw);
  tables_ = std::move(stored.tables);
  return S_OK;
}

}  // namespace base

const DispatchTable<IDataSession>& GetDispatchTable(IDataSession*) {
  static const DispatchTable<IDataSession> table{
      DispGet<&IDataSession::get_Count>("Count", 1),
      DispGet<&IDataSession::get_Item>("Item", 2),
      DispMethod<&IDataSession::Remove>("Remove", 3),
      DispGet<&IDataSession::get_RawCount>("RawCount", 4),
      DispGet<&IDataSession::get_RawItem>("RawItem", 5),
      DispGet<&IDataSession::get_Info>("Info", 6),
      DispPutRef<&IDataSession::putref_Info>("Info", 6),
      DispMethod<&IDataSession::Clear>("Clear", 7),
  };
  return table;
}

const DispatchTable<IDataSession2>& GetDispatchTable(IDataSession2*) {
  static const DispatchTable<IDataSession2> table{
      DispMethod<&IDataSession2::Add>("Add", 100),
      DispMethod<&IDataSession2::AddRaw>("AddRaw", 101),
  };
  return table;
}
