// SourceProcessor: the Base::SourceProcessor class.
#pragma once

#include "base/data_session.h"
#include "multi_dual_object.h"

// Dual COM class with ISourceProcessor alone, whose one method, Process, takes an IDataSession.
class SourceProcessor
    : public MultiDualObject<SourceProcessor, DispFaces<ISourceProcessor>, ISourceProcessor> {
 public:
  HRESULT Process(IDataSession* session) override;
};
