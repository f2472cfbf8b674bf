// The shell part's creatable classes, joined into the module's class table.
#include "shell/shell_classes.h"

#include "base/type_library.h"
#include "part_classes.h"

namespace base {

std::vector<ClassEntry> ShellClasses() {
  return {
      {kClsidProgressMonitor, "Base.ProgressMonitor.1", "Base.ProgressMonitor",
       "Base progress monitor", &CreateProgressMonitor},
      {kClsidFileSelector, "Base.FileSelector.1", "Base.FileSelector", "Base file selector",
       &CreateFileSelector},
      {kClsidObjectInspector, "Base.ObjectInspector.1", "Base.ObjectInspector",
       "Base object inspector", &CreateObjectInspector},
  };
}

}  // namespace base
