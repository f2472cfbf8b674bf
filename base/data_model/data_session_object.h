// DataSession: the Base::DataSession class: raw and working tables and an information
// collection, stored whole into one stream.
#pragma once

#include "data_model/multi_dual_object.h"

#include <vector>

#include "base/collection.h"
#include "base/data_session.h"
#include "storage/storage.h"

namespace base {

class StreamWriter;

class DataSession : public MultiDualObject<DataSession, DispFaces<IDataSession, IDataSession2>,
                                           IDataSession2, IPersistStream> {
 public:
  HRESULT get_Count(LONG* out) override;
  HRESULT get_Item(const Variant& key, ISampleTable** out) override;
  HRESULT Remove(LONG index) override;
  HRESULT get_RawCount(LONG* out) override;
  HRESULT get_RawItem(LONG index, ISampleTable** out) override;
  HRESULT get_Info(ICollection** out) override;
  HRESULT putref_Info(ICollection* info) override;
  HRESULT Clear() override;
  HRESULT Add(ISampleTable* table) override;
  HRESULT AddRaw(ISampleTable* table) override;
  // IPersistStream
  HRESULT GetClassID(CLSID* out) override;
  HRESULT Load(IStream* stm) override;
  HRESULT Save(IStream* stm, bool clear_dirty) override;

  void* ExtraInterface(const IID& iid);

  // Makes `table` working table 0, replacing the one there (for the source processor).
  void SetFirstTable(ComPtr<ISampleTable> table);

 private:
  // False when a table is not a Base sample table.
  bool WriteSession(StreamWriter& w) const;

  std::vector<ComPtr<ISampleTable>> tables_;
  std::vector<ComPtr<ISampleTable>> raw_;
  ComPtr<ICollection> info_;
};

}  // namespace base
