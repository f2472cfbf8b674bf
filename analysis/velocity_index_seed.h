// A test hook of VelocityIndex, outside its dual interface and its type library: fixes the
// seed of the bootstrap's generator, which every Compute otherwise takes from the monotonic
// clock, so that a test can repeat a run exactly.
#pragma once

#include "com/guid.h"
#include "com/types.h"
#include "com/unknown.h"

struct IVelocityIndexSeed : IUnknown {
  static constexpr IID kIid = MakeGuid("{FBEAA112-5A4F-4652-8D45-B34DD09E1274}");

  // Every later Compute seeds the generator with `seed`.
  virtual HRESULT SetBootstrapSeed(ULONG seed) = 0;
};
