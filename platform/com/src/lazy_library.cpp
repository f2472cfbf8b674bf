#include "com/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace com {

void* LazySymbol(const char* soname, const char* function) {
  // dlopen counts the loads of one library and answers the same handle each time: the library
  // is loaded once, whichever of its functions comes first, and one the process holds already
  // (the desktop toolkit's) is the one used.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  void* symbol = library ? dlsym(library, function) : nullptr;
  if (!symbol) {
    const char* why = dlerror();
    std::fprintf(stderr, "cannot load %s from %s: %s\n", function, soname, why ? why : "missing");
    std::abort();
  }
  return symbol;
}

}  // namespace com
