// The "command" action of a script, as the headless and the desktop script channels run it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/commander.h"
#include "shell/script/script_words.h"

namespace tessaron {

// A call's outcome as the transcript writes it: `success` for a success, else the code and
// what the error says.
std::string ScriptOutcome(HRESULT hr, const std::string& success);

// Runs "command NAME VALUE..." (`words`) through `commander`, writing the line and its outcome
// through `write`. false, with *error saying why, without a name or a commander.
bool RunScriptCommand(ICommander* commander, const std::vector<ScriptWord>& words,
                      const std::function<void(const std::string&)>& write, std::string* error);

}  // namespace tessaron
