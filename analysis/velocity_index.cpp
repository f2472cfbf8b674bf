#include "velocity_index_object.h"

#include "base/type_library.h"
#include "com/runtime.h"

const DispatchTable<IVelocityIndex>& GetDispatchTable(IVelocityIndex*) {
  static const DispatchTable<IVelocityIndex> table{
      DispGet<&IVelocityIndex::get_SampleTable>("SampleTable", 1),
      DispPut<&IVelocityIndex::put_SampleTable>("SampleTable", 1),
      DispMethod<&IVelocityIndex::Compute>("Compute", 2),
      DispGet<&IVelocityIndex::get_Settings>("Settings", 3),
      DispGet<&IVelocityIndex::get_Error>("Error", 4),
  };
  return table;
}

namespace statvane {

HRESULT VelocityIndex::FinalConstruct() {
  table_ = CreateComObject<ISampleTable>(base::kClsidSampleTable);
  settings_ = CreateComObject<ICollection>(base::kClsidCollection);
  return S_OK;
}

HRESULT VelocityIndex::get_SampleTable(IDispatch** pVal) {
  if (!pVal) return E_POINTER;
  *pVal = table_.get();
  if (*pVal) (*pVal)->AddRef();
  return S_OK;
}

HRESULT VelocityIndex::put_SampleTable(IDispatch* table) {
  table_ = QueryAs<ISampleTable>(table);
  return S_OK;
}

HRESULT VelocityIndex::Compute(VARIANT_BOOL* pbResult) {
  if (!pbResult) return E_POINTER;
  *pbResult = VARIANT_FALSE;
  return E_NOTIMPL;
}

HRESULT VelocityIndex::get_Settings(IDispatch** pVal) {
  if (!pVal) return E_POINTER;
  *pVal = settings_.get();
  if (*pVal) (*pVal)->AddRef();
  return S_OK;
}

HRESULT VelocityIndex::get_Error(std::string* sParam1, std::string* sParam2, std::string* sParam3,
                                 std::string* pVal) {
  if (!sParam1 || !sParam2 || !sParam3 || !pVal) return E_POINTER;
  *pVal = error_key_;
  *sParam1 = error_param1_;
  *sParam2 = error_param2_;
  *sParam3 = error_param3_;
  return S_OK;
}

}  // namespace statvane
