// The program as the local COM server of its two classes, Application and
// CrossSectionWindow: their registration, the command-line verbs, and the normal start.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "com/local_server.h"

namespace tessaron {

// The class table (tessaron_classes.cpp).
std::vector<ClassEntry> TessaronClasses();
// What the registry holds for the program: both classes, the type library "Tessaron" 1.0,
// the AppID, CrossSectionWindow as a control.
LocalServer TessaronServer();

enum class Verb { kRun, kRegServer, kUnregServer };
// The verb of the first argument that starts with '-' or '/' and whose rest is "RegServer"
// or "UnregServer" (ASCII case ignored); kRun for none.
Verb FindVerb(std::span<const std::string> args);

// Writes or removes the program's registration, naming the running executable: 0 when that
// succeeded, 1 when not.
int RegisterServer();
int UnregisterServer();

// A normal start: the class objects served, the registration written (failures ignored),
// the Application created and run headless, driven by `script` and transcribed to
// `transcript`. 0 after a normal close; 1 when the program could not start (the reason on
// standard error).
int RunHeadless(std::istream& script, std::ostream& transcript);

}  // namespace tessaron
