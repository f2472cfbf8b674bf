// The named commands of the category "Application": 58 names, each bound to a number, and
// the handler the Application runs for that number.
//
// A handler gets the command's first three parameters as texts and calls the Application
// member that does the work, for example
//   {"SaveFile", 2, [](Application& a, const CommandParameters& p, VARIANT_BOOL*) {
//      a.SaveFile(p.p0); }},
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/collection.h"

namespace tessaron {

class Application;

// The first three parameters of a command, each as text; "" for one not given.
struct CommandParameters {
  std::string p0;
  std::string p1;
  std::string p2;
};

// Reads the parameters at indexes 0, 1 and 2 of `parameters` (null: none) as texts.
CommandParameters ReadCommandParameters(ICollection* parameters);

// A command parameter read as a decimal integer from its start: leading blanks and a sign
// allowed, reading stops at the first other character ("1e3" is 1), no digits read as 0;
// kept within the 32-bit range.
LONG ReadIntegerParameter(std::string_view text);

// What a command runs; `handled` came in TRUE and stays so unless the handler says.
using CommandHandler = void (*)(Application& app, const CommandParameters& parameters,
                                VARIANT_BOOL* handled);

// What a command changes in the active rating; the edit guard looks at it before the
// handler runs (Application::MayEdit).
enum class Edits : unsigned char {
  kNothing,
  kSettings,     // the session settings
  kFlowData,     // FlowData
  kNamedPage,    // the page the first parameter names ("": the page the window shows)
  kMeasurements  // the page "InstantaneousQ"
};

struct Command {
  std::string_view name;
  LONG id;
  CommandHandler handler;  // null: the command has no handler and only the refresh runs
  Edits edits = Edits::kNothing;
};

// The largest command number; numbers run from 1, and 28 has no command.
inline constexpr LONG kLastCommandId = 61;

// The 60 commands in the order they are registered.
std::span<const Command> Commands();
// The command bound to `id`; null for a number that no command has.
const Command* CommandWithId(LONG id);

}  // namespace tessaron
