// The settings tree of FlowData: the fields written into a Base collection and read back.
//
//   root:     "MinStageInMeters", "MaxStageInMeters", child "GeoFile"
//   GeoFile:  "SyncChar", "Nbytes", "VelocityScale", "Offset", "LevelScale", "EquationType",
//             "ChangeFlowSign", "TotalVolumeUnits", "SystemElevation", "ChannelType", the
//             six dimensions, child "Points" (unnamed children "x", "y") and child
//             "Equations" (unnamed children of nine values each)
#pragma once

#include "base/collection.h"
#include "com/com_ptr.h"
#include "flowdata/flow_data_fields.h"

namespace tessaronlib {

// Writes the stage limits into `root`, takes (or adds) its child "GeoFile" into *geo_file
// and writes everything else there. Existing keys are replaced in place; "Points" and
// "Equations" are emptied and refilled; missing points are left out.
HRESULT StoreSettings(const FlowDataFields& fields, ICollection* root,
                      ComPtr<ICollection>* geo_file);

// Reads the stage limits from `root` and everything else from `geo_file`, missing keys
// taking their read defaults (missing "Points" and "Equations" are added empty).
// Replaces the points and equations.
HRESULT LoadSettingsFields(ICollection* root, ICollection* geo_file, FlowDataFields* fields);

// The points of a "GeoFile" collection's "Points" child, as LoadSettingsFields reads them.
HRESULT ReadPoints(ICollection* geo_file, std::vector<SectionPoint>* points);
// Replaces the "Points" child's contents by `points` (missing points left out).
HRESULT WritePoints(ICollection* geo_file, const std::vector<SectionPoint>& points);

}  // namespace tessaronlib
