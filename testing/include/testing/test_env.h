// The sandbox every test runs in: before main, the test process gets its own temporary
// folder holding the registry, the settings and data folders, HOME and the working folder.
#pragma once

#include <string>

namespace testenv {

// The test process's temporary folder (removed at exit).
const std::string& Root();
// The working folder (the current directory when tests start).
std::string WorkDir();

// Loads a module and calls its DllRegisterServer (as regsvr does) into the test registry.
// Answers the HRESULT, or a failure when the module or the export is missing.
int RegisterModule(const std::string& path);
int UnregisterModule(const std::string& path);

// Writes `contents` to Root()/name and answers the full path.
std::string WriteFile(const std::string& name, const std::string& contents);
std::string ReadFile(const std::string& path);

}  // namespace testenv
