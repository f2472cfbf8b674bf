// The Statvane type library: its identity, under which the library's classes register.
#pragma once

#include "com/guid.h"

namespace statvane {

inline constexpr GUID kLibidStatvane = MakeGuid("{97236AE2-ED03-46F6-BC5F-E4C0D9A011C3}");
inline constexpr char kTypeLibName[] = "Statvane";
inline constexpr char kTypeLibVersion[] = "1.0";

}  // namespace statvane
