// The functions of libxml2 that the document reader calls, loaded with the library at the first
// document the plain reader leaves to it (com/lazy_library.h): a start whose files are plain
// maps neither libxml2 nor the libraries beneath it. Included after libxml2's own headers; the
// names stand in for its own inside namespace xml::detail.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "com/lazy_library.h"

namespace xml::detail {

inline constexpr char kLibxml2[] = KESTRIN_XML2_SONAME;

inline constinit com::LazyFunction<decltype(::xmlNewParserCtxt)> xmlNewParserCtxt{
    kLibxml2, "xmlNewParserCtxt"};
inline constinit com::LazyFunction<decltype(::xmlFreeParserCtxt)> xmlFreeParserCtxt{
    kLibxml2, "xmlFreeParserCtxt"};
inline constinit com::LazyFunction<decltype(::xmlCtxtReadMemory)> xmlCtxtReadMemory{
    kLibxml2, "xmlCtxtReadMemory"};
inline constinit com::LazyFunction<decltype(::xmlCtxtGetLastError)> xmlCtxtGetLastError{
    kLibxml2, "xmlCtxtGetLastError"};
inline constinit com::LazyFunction<decltype(::xmlStopParser)> xmlStopParser{kLibxml2,
                                                                            "xmlStopParser"};
inline constinit com::LazyFunction<decltype(::xmlFreeDoc)> xmlFreeDoc{kLibxml2, "xmlFreeDoc"};

}  // namespace xml::detail
