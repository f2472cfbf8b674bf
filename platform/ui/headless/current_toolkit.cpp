// The installed toolkit, and the headless one that serves until a toolkit is installed.
#include "ui/toolkit.h"
#include "ui_headless/headless.h"

namespace ui {
namespace {

Toolkit*& Installed() {
  static Toolkit* installed = nullptr;
  return installed;
}

// Kept to the end of the process on purpose: objects released at exit may still call it.
Toolkit& Default() {
  static Headless* const fallback = new Headless;
  return *fallback;
}

}  // namespace

Toolkit& Current() {
  Toolkit* t = Installed();
  return t ? *t : Default();
}

Toolkit* Install(Toolkit* toolkit) { return std::exchange(Installed(), toolkit); }

}  // namespace ui
