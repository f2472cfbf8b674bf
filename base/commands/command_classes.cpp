// The command part's creatable classes, joined into the module's class table.
#include "commands/command_classes.h"

#include "base/type_library.h"
#include "part_classes.h"

namespace base {

std::vector<ClassEntry> CommandClasses() {
  return {
      {kClsidCommander, "Base.Commander.1", "Base.Commander", "Base command router",
       &CreateCommander},
      {kClsidUIManager, "Base.UIManager.1", "Base.UIManager", "Base user-interface manager",
       &CreateUIManager},
  };
}

}  // namespace base
