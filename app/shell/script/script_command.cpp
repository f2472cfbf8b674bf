/*
 * Turns a script's command line into an ICommander::Execute call, echoing the call and its outcome
 * through `write`.
 */
#include "shell/script/script_command.h"

#include "base/collection.h"
#include "base/type_library.h"
#include "com/error_info.h"
#include "com/runtime.h"

namespace tessaron {

std::string ScriptOutcome(HRESULT hr, const std::string& success) {
  if (SUCCEEDED(hr)) return success;
  const auto info = GetErrorInfo();
  return ComError(hr, GUID_NULL, info ? info->description : "").what();
}

bool RunScriptCommand(ICommander* commander, const std::vector<ScriptWord>& words,
                      const std::function<void(const std::string&)>& write, std::string* error) {
  if (words.size() < 2) {
    *error = "command needs a command name";
    return false;
  }
  const auto parameters = CreateComObject<ICollection>(base::kClsidCollection);
  if (!commander || !parameters) {
    *error = "the program has no command router";
    return false;
  }
  std::string line = "command " + words[1].text;
  for (std::size_t i = 2; i < words.size(); ++i) {
    const Variant value = ScriptValue(words[i]);
    parameters->Add("", value);
    line += " " + DescribeValue(value);
  }
  write(line);
  Variant result;
  const HRESULT hr = commander->Execute(words[1].text, parameters.get(), &result);
  // S_FALSE passes SUCCEEDED, so it is written as "not handled" rather than as an error.
  write("  -> " + ScriptOutcome(hr, hr == S_FALSE ? "not handled" : "done"));
  // A failing command still returns true, since its failure is already written; false is kept for
  // a line without a name or a router.
  return true;
}

}  // namespace tessaron
