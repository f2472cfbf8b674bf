// The VelocityIndex COM class. It holds its sample table, settings and error record; the
// four-model rating that Compute runs is not built yet (E_NOTIMPL).
#pragma once

#include <string>

#include "base/collection.h"
#include "base/sample_table.h"
#include "com/object.h"
#include "statvane/velocity_index.h"

namespace statvane {

class VelocityIndex : public DualObject<VelocityIndex, IVelocityIndex> {
 public:
  // Creates the empty sample table and the settings collection; a creation that fails
  // leaves that member null.
  HRESULT FinalConstruct();

  HRESULT get_SampleTable(IDispatch** pVal) override;
  HRESULT put_SampleTable(IDispatch* table) override;
  HRESULT Compute(VARIANT_BOOL* pbResult) override;
  HRESULT get_Settings(IDispatch** pVal) override;
  HRESULT get_Error(std::string* sParam1, std::string* sParam2, std::string* sParam3,
                    std::string* pVal) override;

 private:
  ComPtr<ISampleTable> table_;
  ComPtr<ICollection> settings_;
  std::string error_key_, error_param1_, error_param2_, error_param3_;
};

}  // namespace statvane
