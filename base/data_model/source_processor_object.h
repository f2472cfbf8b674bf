// SourceProcessor: the Base::SourceProcessor class.
#pragma once

#include "data_model/multi_dual_object.h"

#include "base/data_session.h"

namespace base {

// Implements ISourceProcessor through the MultiDualObject template, passing itself as the first
// argument.
class SourceProcessor
    : public MultiDualObject<SourceProcessor, DispFaces<ISourceProcessor>, ISourceProcessor> {
 public:
  HRESULT Process(IDataSession* session) override;
};

}  // namespace base
