// Identifiers of the main program's type library "Tessaron": its classes and their
// interfaces' events. The library's GUID is also the program's AppID. They are written into
// the registry and must never change.
#pragma once

#include "com/guid.h"

namespace tessaron {

// The type library "Tessaron", version 1.0, and the program's AppID.
inline constexpr GUID kLibidTessaron = MakeGuid("{67BF16DB-6DB0-4BA8-8957-2ACC53A46336}");
inline constexpr GUID kAppIdTessaron = kLibidTessaron;
inline constexpr const char* kTypeLibName = "Tessaron";
inline constexpr const char* kTypeLibVersion = "1.0";

// Classes (ProgIDs "Tessaron.<class>" and "Tessaron.<class>.1").
inline constexpr CLSID kClsidApplication = MakeGuid("{2E33553B-4781-40E9-B219-23CBF93F030D}");
inline constexpr CLSID kClsidCrossSectionWindow =
    MakeGuid("{00993B48-BE1A-4AD2-8CCF-C658306130C3}");

// Event interfaces; neither has members.
inline constexpr IID kIidApplicationEvents = MakeGuid("{E109C524-D3E0-45DB-BC83-68BEDD20E0DD}");
inline constexpr IID kIidCrossSectionWindowEvents =
    MakeGuid("{BC26C1B1-5267-4822-B15E-F5EEF903C586}");

}  // namespace tessaron
