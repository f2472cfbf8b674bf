/*
 * Lists the program's two COM classes, each with its CLSID, versioned and version-independent
 * ProgIDs, description and factory. It then wraps that table, with the type library, AppID and
 * control list, into the LocalServer that registration writes.
 */
#include "shell/application_object.h"
#include "shell/cross_section_window_object.h"

#include "shell/tessaron_module.h"
#include "tessaron/type_library.h"

namespace tessaron {

std::vector<ClassEntry> TessaronClasses() {
  return {
      {kClsidApplication, "Tessaron.Application.1", "Tessaron.Application", "Application Class",
       &Application::CreateInstance},
      {kClsidCrossSectionWindow, "Tessaron.CrossSectionWindow.1", "Tessaron.CrossSectionWindow",
       "CrossSectionWindow Class", &CrossSectionWindow::CreateInstance},
  };
}

LocalServer TessaronServer() {
  return {TessaronClasses(),
          {kLibidTessaron, kTypeLibName, kTypeLibVersion},
          kAppIdTessaron,
          "Tessaron",
          {kClsidCrossSectionWindow}};
}

}  // namespace tessaron
