// The HTML part's creatable classes, joined into the module's class table.
#include "html/html_classes.h"

#include "base/type_library.h"
#include "part_classes.h"

namespace base {

std::vector<ClassEntry> HtmlClasses() {
  return {
      {kClsidObjectMap, "Base.ObjectMap.1", "Base.ObjectMap", "Base script object map",
       &CreateObjectMap},
      {kClsidHtmlView, "Base.HtmlView.1", "Base.HtmlView", "Base HTML view", &CreateHtmlView},
      {kClsidHtmlDialog, "Base.HtmlDialog.1", "Base.HtmlDialog", "Base HTML dialog",
       &CreateHtmlDialog},
  };
}

}  // namespace base
