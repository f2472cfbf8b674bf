// tessaron: the main program. "-RegServer" or "/RegServer" (any case) registers its classes,
// "-UnregServer" removes them; anything else starts the program: on the desktop when it has a
// display, else (or with "--headless") headless, driven by the script on standard input
// (docs/headless.md); on the desktop, "--script" reads a script of its own (desktop_script.h).
#include <malloc.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "com/runtime.h"
#include "shell/desktop/desktop_start.h"
#include "shell/tessaron_module.h"

namespace {

// Keeps freed memory in the heap for the next call instead of handing it back to the kernel
// at once: touching fresh pages costs more than the work done on them (a year of one-minute
// values is a 4 MiB column). Blocks up to 32 MiB (the most glibc takes) come from the heap, and
// up to 256 MiB of free heap stay mapped, so the program's resident memory stays near its peak.
void KeepHeapWarm() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

// Whether the program shows its windows on a display: one is named and opens, and no
// "--headless" asks otherwise.
bool OnDesktop(const std::vector<std::string>& args) {
  if (std::find(args.begin(), args.end(), "--headless") != args.end()) return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  if (ui::gtk::OpenDisplay()) return true;
  std::fprintf(stderr, "tessaron: cannot open the display %s; running headless\n",
               x11 && *x11 ? x11 : wayland);
  std::setlocale(LC_ALL, locale.c_str());  // a headless run keeps the locale it had
  return false;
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
      if (!OnDesktop(args)) {
        exit_code = tessaron::RunHeadless(std::cin, std::cout);
      } else {
        // On the desktop the script channel is opened only when asked for.
        const bool scripted = std::find(args.begin(), args.end(), "--script") != args.end();
        exit_code = tessaron::RunDesktop(scripted ? &std::cin : nullptr, std::cout);
      }
      break;
  }
  CoUninitialize();
  return exit_code;
}
