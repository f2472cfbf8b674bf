// The settings tree of FlowData: the fields written into a Base collection and read back.
//
//   root:     "MinStageInMeters", "MaxStageInMeters", child "GeoFile"
//   GeoFile:  "SyncChar", "Nbytes", "VelocityScale", "Offset", "LevelScale", "EquationType",
//             "ChangeFlowSign", "TotalVolumeUnits", "SystemElevation", "ChannelType", the
//             six dimensions, child "Points" (unnamed children "x", "y") and child
//             "Equations" (unnamed children of nine values each)
//
// Each function raises ComError when a Base call fails; the HRESULT forms at the end answer
// that failure instead, for members that hand it on.
#pragma once

#include <vector>

#include "base/collection.h"
#include "com/com_ptr.h"
#include "flowdata/flow_data_fields.h"

namespace tessaronlib {

// Writes the stage limits into `root`, takes (or adds) its child "GeoFile", writes
// everything else there and answers it. Existing keys are replaced in place; "Points" and
// "Equations" are emptied and refilled; missing points are left out.
ComPtr<ICollection> WriteSettings(const FlowDataFields& fields, ICollection* root);

// Reads the stage limits from `root` and everything else from `geo_file` into *fields,
// missing keys taking their read defaults (missing "Points" and "Equations" are added
// empty). Replaces the points and equations.
void ReadSettings(ICollection* root, ICollection* geo_file, FlowDataFields* fields);

// The points of a "GeoFile" collection's "Points" child, as ReadSettings reads them.
std::vector<SectionPoint> ReadPointList(ICollection* geo_file);
// Replaces the "Points" child's contents by `points` (missing points left out).
void WritePointList(ICollection* geo_file, const std::vector<SectionPoint>& points);

}  // namespace tessaronlib
