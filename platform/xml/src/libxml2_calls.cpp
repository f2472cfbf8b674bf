/*
 * Opens libxml2 by its soname on the first call to Libxml2Calls and resolves six functions into a
 * Libxml2 table held in a function-local static. When the library or any of the functions cannot
 * be found, it writes a message to stderr and aborts.
 */
#include "libxml2_calls.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace xml::detail {
namespace {

template <class F>
void Resolve(void* library, const char* name, F* function) {
  // When dlopen failed, no dlsym is made, so dlerror reports why the open failed.
  void* symbol = library ? dlsym(library, name) : nullptr;
  if (!symbol) {
    const char* why = dlerror();
    std::fprintf(stderr, "cannot load %s from %s: %s\n", name, KESTRIN_XML2_SONAME,
                 why ? why : "missing");
    std::abort();
  }
  *function = reinterpret_cast<F>(symbol);
}

Libxml2 Load() {
  // A library the process holds already (the desktop toolkit's) is the one used.
  void* library = dlopen(KESTRIN_XML2_SONAME, RTLD_NOW | RTLD_LOCAL);
  Libxml2 calls{};
  Resolve(library, "xmlNewParserCtxt", &calls.NewParserCtxt);
  Resolve(library, "xmlFreeParserCtxt", &calls.FreeParserCtxt);
  Resolve(library, "xmlCtxtReadMemory", &calls.CtxtReadMemory);
  Resolve(library, "xmlCtxtGetLastError", &calls.CtxtGetLastError);
  Resolve(library, "xmlStopParser", &calls.StopParser);
  Resolve(library, "xmlFreeDoc", &calls.FreeDoc);
  return calls;
}

}  // namespace

const Libxml2& Libxml2Calls() {
  // Being a local static, Load runs once, and concurrent first callers wait for it.
  static const Libxml2 calls = Load();
  return calls;
}

}  // namespace xml::detail
