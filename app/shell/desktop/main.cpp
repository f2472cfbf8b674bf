// tessaron: the main program. "-RegServer" or "/RegServer" (any case) registers its classes,
// "-UnregServer" removes them; anything else starts the program: on the desktop when it has a
// display, else (or with "--headless") headless, driven by the script on standard input
// (docs/headless.md); on the desktop, "--script" reads a script of its own (desktop_script.h).
// The desktop toolkit is a module loaded only for a start on the desktop (desktop_loader.h).
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "com/runtime.h"
#include "shell/desktop/desktop_loader.h"
#include "shell/desktop/desktop_start.h"
#include "shell/tessaron_module.h"

namespace {

// Keeps freed memory in the heap for the next call instead of handing it back to the kernel
// at once: touching fresh pages costs more than the work done on them (a year of one-minute
// values is a 4 MiB column). Blocks up to 32 MiB (the most glibc takes) come from the heap, and
// up to 256 MiB of free heap stay mapped, so the program's resident memory stays near its peak.
// Its cost, measured as the peak resident memory of a headless run (/usr/bin/time -v): an
// import of 90 days of one-minute record (129,600 samples) with the full analysis 45.1 to
// 45.6 MB against 44.1 to 44.3 MB without it (+1.0 to 1.5 MB, 3 %); an empty script 8.8 MB
// either way.
void KeepHeapWarm() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

// The desktop toolkit when the program shows its windows on a display: one is named, the
// toolkit loads and the display opens, and no "--headless" asks otherwise. Null for a
// headless run, which says on standard error why the desktop could not be had.
const ui::gtk::DesktopModule* OnDesktop(const std::vector<std::string>& args) {
  if (std::find(args.begin(), args.end(), "--headless") != args.end()) return nullptr;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return nullptr;
  std::string why;
  const ui::gtk::DesktopModule* desktop = tessaron::LoadDesktopModule(&why);
  if (!desktop) {
    std::fprintf(stderr, "tessaron: the desktop toolkit cannot be loaded (%s); running headless\n",
                 why.c_str());
    return nullptr;
  }
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  if (desktop->open_display()) return desktop;
  std::fprintf(stderr, "tessaron: cannot open the display %s; running headless\n",
               x11 && *x11 ? x11 : wayland);
  std::setlocale(LC_ALL, locale.c_str());  // a headless run keeps the locale it had
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  KeepHeapWarm();
  if (FAILED(CoInitialize())) return -1;
  const std::vector<std::string> args(argv + 1, argv + argc);
  int exit_code = 0;
  switch (tessaron::FindVerb(args)) {
    case tessaron::Verb::kRegServer:
      exit_code = tessaron::RegisterServer();
      break;
    case tessaron::Verb::kUnregServer:
      exit_code = tessaron::UnregisterServer();
      break;
    case tessaron::Verb::kRun:
      if (const ui::gtk::DesktopModule* desktop = OnDesktop(args)) {
        // On the desktop the script channel is opened only when asked for.
        const bool scripted = std::find(args.begin(), args.end(), "--script") != args.end();
        exit_code = tessaron::RunDesktop(*desktop, scripted ? STDIN_FILENO : -1, std::cout);
      } else {
        exit_code = tessaron::RunHeadless(std::cin, std::cout);
      }
      break;
  }
  CoUninitialize();
  return exit_code;
}
