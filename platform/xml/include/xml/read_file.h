// Reading a whole outside file into memory, bounded. A stand-in until the platform's file
// layer offers the same; the XML documents and the accelerator tables read through it.
#pragma once

#include <cstddef>
#include <string>

namespace xml {

// Reads the regular file `path` whole into *out. False, with the reason in *error and *out
// empty, when the file is missing or unreadable, is anything but a regular file (a FIFO or
// device is never waited on), or holds more than `max_bytes` bytes.
bool ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string* out,
                     std::string* error);

}  // namespace xml
