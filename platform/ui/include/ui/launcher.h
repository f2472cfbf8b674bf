// Opening a document with the program the desktop associates with it (a help document in
// the PDF viewer, for example).
#pragma once

#include <chrono>
#include <string>

namespace ui {

class Launcher {
 public:
  // Opens the file `path` with its associated program; false when it could not be opened.
  virtual bool OpenDocument(const std::string& path) = 0;

 protected:
  ~Launcher() = default;
};

// Starts "xdg-open", found on PATH, with the argument vector {"xdg-open", path}: never
// through a shell, so no character of the path means anything but itself (a path starting
// with '-' is passed as "./" + path, so that it reads as no option). Its standard input and
// output are /dev/null. Waits up to `wait` for it: true when it exits with 0, or is still
// running then (it has started the document's program); false when it cannot be started,
// exits otherwise or is killed. A child still running is reaped by a later call.
bool OpenWithXdgOpen(const std::string& path,
                     std::chrono::milliseconds wait = std::chrono::seconds(3));

}  // namespace ui
