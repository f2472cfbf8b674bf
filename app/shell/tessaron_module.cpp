/*
 * Carries out the command-line verbs and the headless start. FindVerb picks the verb, and
 * RegisterServer and UnregisterServer write or remove the entries that TessaronServer describes.
 * RunHeadless serves the class objects and tries to register. It then installs a ScriptRunner as
 * the UI toolkit and runs the Application until it closes. Last, it puts the previous toolkit back
 * and undoes the COM setup.
 */
#include "shell/application_object.h"

#include <cstdio>

#include "com/error_info.h"
#include "com/runtime.h"
#include "shell/script/script_runner.h"
#include "shell/tessaron_module.h"
#include "text/ascii.h"
#include "ui/toolkit.h"

namespace tessaron {

Verb FindVerb(std::span<const std::string> args) {
  for (const std::string& arg : args) {
    // Words shorter than two characters, or without a leading '-' or '/', are skipped. A prefixed
    // word that names no verb is also passed over, so "-x /regserver" still gives kRegServer.
    if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) continue;
    const std::string_view word = std::string_view(arg).substr(1);
    if (text::EqualsIgnoreCase(word, "RegServer")) return Verb::kRegServer;
    if (text::EqualsIgnoreCase(word, "UnregServer")) return Verb::kUnregServer;
  }
  return Verb::kRun;
}

int RegisterServer() {
  const std::string executable = ExecutablePath();
  // An empty executable path counts as failure, and nothing is registered.
  return !executable.empty() && SUCCEEDED(RegisterLocalServer(TessaronServer(), executable)) ? 0
                                                                                             : 1;
}

int UnregisterServer() { return SUCCEEDED(UnregisterLocalServer(TessaronServer())) ? 0 : 1; }

int RunHeadless(std::istream& script, std::ostream& transcript) {
  std::vector<DWORD> cookies = RegisterClassObjects(TessaronClasses());
  CoInitialize();
  RegisterServer();  // a start without the right to write the registry goes on
  int exit_code = 0;
  {
    ScriptRunner runner(script, transcript);
    ui::Toolkit* previous = ui::Install(&runner);
    const ComPtr<Application> app(new Application);
    runner.Start(*app);
    try {
      app->Run();
    } catch (const ComError& e) {
      std::fprintf(stderr, "tessaron: cannot start: %s\n", e.description().c_str());
      exit_code = 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tessaron: cannot start: %s\n", e.what());
      exit_code = 1;
    }
    ui::Install(previous);
  }
  CoUninitialize();
  for (DWORD cookie : cookies) CoRevokeClassObject(cookie);
  return exit_code;
}

}  // namespace tessaron
