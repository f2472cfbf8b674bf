// The functions of libxml2 that the document reader calls. The library is loaded at the first
// document the plain reader leaves, so that a start whose files are plain maps neither libxml2
// nor the libraries beneath it. It is part of the installation: a library that cannot be
// loaded, or lacks a function, ends the process with a message naming it.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace xml::detail {

struct Libxml2 {
  decltype(&::xmlNewParserCtxt) NewParserCtxt;
  decltype(&::xmlFreeParserCtxt) FreeParserCtxt;
  decltype(&::xmlCtxtReadMemory) CtxtReadMemory;
  decltype(&::xmlCtxtGetLastError) CtxtGetLastError;
  decltype(&::xmlStopParser) StopParser;
  decltype(&::xmlFreeDoc) FreeDoc;
};

// The functions, the library loaded at the first call.
const Libxml2& Libxml2Calls();

}  // namespace xml::detail
