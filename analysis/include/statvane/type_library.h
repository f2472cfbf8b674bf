// The Statvane type library: its identity, under which the library's classes register.
#pragma once

#include "com/guid.h"

inline constexpr GUID LIBID_Statvane = MakeGuid("{97236AE2-ED03-46F6-BC5F-E4C0D9A011C3}");
inline constexpr char kStatvaneTypeLibName[] = "Statvane";
inline constexpr char kStatvaneTypeLibVersion[] = "1.0";
