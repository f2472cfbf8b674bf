#include "data_model/data_session_object.h"
#include "data_model/sample_table_object.h"

#include <cmath>
#include <cstdint>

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

// Reads the stored tables into *out; with `like`, table i is read beside table i of `like`
// (the raw tables that working tables are made from), sharing the rows it holds as well.
bool ReadTables(StreamReader& r, std::vector<ComPtr<ISampleTable>>* out,
                const std::vector<ComPtr<ISampleTable>>* like = nullptr) {
  std::uint32_t count = 0;
  if (!r.U32(&count) || count > kMaxTables) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto* peer =
        like && i < like->size() ? dynamic_cast<const SampleTable*>((*like)[i].get()) : nullptr;
    TableContents contents;
    if (!ReadTable(r, &contents, peer ? &peer->contents() : nullptr)) return false;
    ComPtr<SampleTable> table(new SampleTable(std::move(contents)));
    out->emplace_back(static_cast<SampleTableFace*>(table.get()));
  }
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
  return WriteTables(w, raw_) && WriteTables(w, tables_);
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
  StreamReader r(stm);
  std::uint32_t magic = 0, version = 0;
  ComPtr<ICollection> info;
  std::vector<ComPtr<ISampleTable>> raw, tables;
  if (!r.U32(&magic) || magic != kSessionMagic || !r.U32(&version) || version != kSessionVersion ||
      !ReadCollection(r, &info) || !ReadTables(r, &raw) || !ReadTables(r, &tables, &raw)) {
    return Fail("the stored data session is damaged", STG_E_READFAULT);
  }
  info_ = std::move(info);
  raw_ = std::move(raw);
  tables_ = std::move(tables);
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
