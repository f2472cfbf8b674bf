// tessaron: the main program. "-RegServer" or "/RegServer" (any case) registers its classes,
// "-UnregServer" removes them; anything else starts the program, which runs headless, driven
// by the script on standard input (docs/headless.md).
#include <iostream>
#include <string>
#include <vector>

#include "com/runtime.h"
#include "shell/tessaron_module.h"

int main(int argc, char** argv) {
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
      exit_code = tessaron::RunHeadless(std::cin, std::cout);
      break;
  }
  CoUninitialize();
  return exit_code;
}
