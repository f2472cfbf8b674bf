// Class identifiers of the Base library's creatable classes. They are stamped into rating
// files and must never change.
#pragma once

#include "com/guid.h"

namespace base {

// Collections and units.
inline constexpr CLSID kClsidCollection = MakeGuid("{593D0D13-F076-408C-9776-0AC0988CF86F}");
// The unit manager's class. Like every identifier here, it is written into rating files, so a new
// value would leave files that hold the old one naming a class the library no longer has.
inline constexpr CLSID kClsidUnitManager = MakeGuid("{C910B195-188C-446C-8372-DFB886457355}");

// Shell services.
inline constexpr CLSID kClsidCommander = MakeGuid("{E6D5FDA3-4AD1-4E24-8006-84AD7F73ED25}");
inline constexpr CLSID kClsidProgressMonitor = MakeGuid("{D4319900-9045-460A-96A9-7FA39ED1CB05}");
// The file selector tests create their selector by this identifier through CreateComObject.
inline constexpr CLSID kClsidFileSelector = MakeGuid("{9A7D4FB8-71CB-47CC-B8B6-8B66EE84B3E4}");
inline constexpr CLSID kClsidObjectMap = MakeGuid("{64DB14DA-9E48-4F3B-AFBD-A00489377B4E}");
inline constexpr CLSID kClsidHtmlView = MakeGuid("{7D532000-D2C9-4DD9-BE06-6189C16CBCB3}");
inline constexpr CLSID kClsidHtmlDialog = MakeGuid("{D7038DB0-7EE3-4546-809A-9538B2DDA383}");
inline constexpr CLSID kClsidUIManager = MakeGuid("{50FE82A8-0E8C-45BB-9EDA-626146F93C9B}");
// The object inspector tests create their inspector by this identifier, and they create the
// collections they list by kClsidCollection.
inline constexpr CLSID kClsidObjectInspector = MakeGuid("{9C63E012-F8C9-4638-8837-555E956EE6C4}");

// Data model.
inline constexpr CLSID kClsidSampleTable = MakeGuid("{9E3610A8-571B-4F68-BF0A-B770177CC85D}");
inline constexpr CLSID kClsidSampleStructure = MakeGuid("{5A7D7440-0EB5-4E28-BE7E-7E2834433A17}");
inline constexpr CLSID kClsidDoubleArray = MakeGuid("{B710673C-26F8-4EC3-865A-E0D4B416A35D}");
inline constexpr CLSID kClsidDataSession = MakeGuid("{128A2D07-7D18-45E5-A80E-0D0BCE4CE90E}");
inline constexpr CLSID kClsidSourceProcessor = MakeGuid("{E0F0F82B-26D7-4ED4-B5CF-C2011B2EDEA1}");

}  // namespace base
