// Whether a file holds a picture the program can show: what its bytes say, never its name.
#pragma once

#include <string>

namespace tessaron {

// True when `path` is a regular file whose contents gdk-pixbuf recognises as an image of a
// known format with a width and a height above 0. Only the file's header is read; a
// folder, FIFO or device is refused at once, never opened.
bool IsImageFile(const std::string& path);

}  // namespace tessaron
