// Identifiers of the TessaronLib library: its type library, its classes and their
// interfaces. They are stamped into rating files and the registry and must never change.
#pragma once

#include "com/guid.h"

namespace tessaronlib {

// The type library "TessaronLib", version 1.0.
inline constexpr GUID kLibidTessaronLib = MakeGuid("{E1B9BDC9-F3E7-4D4D-AA68-1583E5585610}");
inline constexpr const char* kTypeLibName = "TessaronLib";
inline constexpr const char* kTypeLibVersion = "1.0";

// Classes (ProgIDs "TessaronLib.<class>" and "TessaronLib.<class>.1").
inline constexpr CLSID kClsidAnalysisData = MakeGuid("{63BF6300-8CC3-4441-BA80-00FF35D46DDE}");
inline constexpr CLSID kClsidFlowData = MakeGuid("{CD704790-6B2B-45C3-98D6-4AE5B8D78F87}");
inline constexpr CLSID kClsidCrossSectionWindow =
    MakeGuid("{26062F70-3A1D-423D-B1C0-02B6AC760338}");
inline constexpr CLSID kClsidFlowAnalyzer = MakeGuid("{2CA0DAB8-CD22-4082-B883-0701507E8C19}");
inline constexpr CLSID kClsidParser = MakeGuid("{F95809F7-7861-42D9-A891-796759EEDBB7}");
inline constexpr CLSID kClsidPieChart = MakeGuid("{59DFB71D-5307-43F1-984D-E38F8C7F880E}");
inline constexpr CLSID kClsidStringStorage = MakeGuid("{CC88EAEB-B418-484B-BAE6-10C3F32672D3}");
inline constexpr CLSID kClsidTemplateManager = MakeGuid("{C017BF41-143C-44EB-B97F-0E41896886E4}");

// Interfaces of those classes whose headers are still to be written; each moves into its
// interface's header (as kIid) with it.
inline constexpr IID kIidIFlowAnalyzer = MakeGuid("{58F8AAE7-7F1C-4369-A6C3-BF05FAA412FE}");

}  // namespace tessaronlib
