// The floor of the program's start: a program that links the platform library, with the C++
// runtime beneath it, and loads the two modules every start makes its first objects from, and
// does nothing else.
#include <dlfcn.h>

#include "com/runtime.h"

int main() {
  if (FAILED(CoInitialize())) return 1;
  for (const char* module : {TESSARON_BASE_MODULE, TESSARON_DATA_MODULE}) {
    if (!dlopen(module, RTLD_NOW | RTLD_LOCAL)) return 1;
  }
  CoUninitialize();
  return 0;
}
