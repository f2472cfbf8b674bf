// Accelerator files from outside: any bytes give bindings or a reason, never a crash.
#include "commands/accelerator_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto bindings =
      base::ParseAccelerators(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!bindings && error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}
