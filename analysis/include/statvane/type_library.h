// Identifiers of the Statvane library: its type library and its classes. They are written
// into the registry and must never change.
#pragma once

#include "com/guid.h"

namespace statvane {

// The type library "Statvane", version 1.0.
inline constexpr GUID kLibidStatvane = MakeGuid("{97236AE2-ED03-46F6-BC5F-E4C0D9A011C3}");
inline constexpr char kTypeLibName[] = "Statvane";
inline constexpr char kTypeLibVersion[] = "1.0";

// Classes (ProgIDs "Statvane.<class>" and "Statvane.<class>.1").
inline constexpr CLSID kClsidFlowAnalyzer = MakeGuid("{F2F53153-50DE-4B5F-B5EF-B7E4547CE643}");
inline constexpr CLSID kClsidVelocityIndex = MakeGuid("{689FF23D-C58F-4AE3-864B-B53252CC4A5E}");

}  // namespace statvane
