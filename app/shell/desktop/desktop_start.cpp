/*
 * Runs the program on the GTK desktop module and resolves the site images its pages show.
 * RunDesktop registers the class objects and the server, then builds the Application and the
 * desktop with PageOptions. With a script it wraps the desktop in a DesktopScript, and it installs
 * that or the bare desktop as the toolkit while the Application runs. Afterwards it restores the
 * previous toolkit and tears everything down in reverse order. SiteImagePath looks in the rating a
 * page previews, else in the active session.
 */
#include "shell/application_object.h"

#include <cstdio>
#include <filesystem>

#include "com/error_info.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "fs/folders.h"
#include "session/session.h"
#include "session/session_names.h"
#include "shell/desktop/desktop_script.h"
#include "shell/desktop/desktop_start.h"
#include "shell/tessaron_module.h"
#include "tessaronlib/cross_section_window.h"
#include "tessaronlib/type_library.h"
#include "ui/toolkit.h"

namespace tessaron {

namespace {

// The file of image `index` of `settings` (a rating's settings) in `folder`.
std::optional<std::string> ImageIn(ICollection* settings, const std::string& folder, int index) {
  const ComPtr<ICollection> images = base_calls::FindChild(settings, Variant("Images"));
  // An index outside the "Images" children, or a missing "Images", gives nullopt.
  if (!images || index < 0 || index >= base_calls::ItemCount(images.get())) return std::nullopt;
  const ComPtr<ICollection> image = base_calls::FindChild(images.get(), Variant(LONG{index}));
  std::string stored;
  if (!image ||
      FAILED(VariantToString(base_calls::Peek(image.get(), Variant("FilePath")), &stored))) {
    return std::nullopt;
  }
  // Only the file-name part of the stored path is kept: "/old/place/site1.jpg" becomes folder +
  // "/site1.jpg". A name that fs::IsPlainName rejects gives nullopt.
  const std::string name(FileNamePart(stored));
  if (!fs::IsPlainName(name)) return std::nullopt;
  return folder + "/" + name;
}

}  // namespace

std::optional<std::string> SiteImagePath(Application& app, ui::ScriptObjects* objects, int index) {
  try {
    // A page whose objects include "Collection" takes that rating over the active session.
    if (const auto previewed =
            objects ? QueryAs<ICollection>(objects->Find("Collection").get()) : nullptr) {
      std::string path;
      if (FAILED(
              VariantToString(base_calls::Peek(previewed.get(), Variant("SessionPath")), &path)) ||
          path.empty()) {
        return std::nullopt;
      }
      std::error_code error;
      // "SessionPath" may name the rating's folder or a file in it. With the error_code form, a
      // missing path reads as not a folder instead of throwing.
      const std::string folder =
          std::filesystem::is_directory(path, error) ? path : fs::FolderOf(path);
      return ImageIn(previewed.get(), folder, index);
    }
    CSession* session = app.GetActiveSession();
    // Falls back to the active session, and needs one that has a path for its folder.
    if (!session || session->GetPath().empty()) return std::nullopt;
    const ComPtr<ICollection> settings = session->GetSettings();
    return settings ? ImageIn(settings.get(), fs::FolderOf(session->GetPath()), index)
                    : std::nullopt;
  } catch (const ComError&) {
    return std::nullopt;
  }
}

ui::gtk::DesktopOptions PageOptions(Application& app) {
  ui::gtk::DesktopOptions options;
  options.creatable = {
      {"TessaronApp.CrossSectionWindow", tessaronlib::kClsidCrossSectionWindow},
      {"TessaronApp.PieChart", tessaronlib::kClsidPieChart},
      {"Base.StringStorage", tessaronlib::kClsidStringStorage},
  };
  options.events = {{ICrossSectionWindowEvents::kIid, {{1, "OnMClick"}}}};
  options.arrays = {base_calls::NewArrayObject, base_calls::ArrayContents};
  // app is captured by reference. RunDesktop declares app before the desktop, so the desktop goes
  // first and the capture stays valid.
  options.site_image = [&app](ui::ScriptObjects* objects, int index) {
    return SiteImagePath(app, objects, index);
  };
  return options;
}

int RunDesktop(const ui::gtk::DesktopModule& module, int script, std::ostream& transcript) {
  // Class objects are registered before CoInitialize and revoked only after CoUninitialize.
  std::vector<DWORD> cookies = RegisterClassObjects(TessaronClasses());
  CoInitialize();
  RegisterServer();  // a start without the right to write the registry goes on
  int exit_code = 0;
  {
    const ComPtr<Application> app(new Application);
    const std::unique_ptr<ui::gtk::Desktop> desktop = module.make_desktop(PageOptions(*app));
    std::optional<DesktopScript> runner;
    // A script of -1 means no runner; the bare desktop is installed instead.
    if (script >= 0) {
      runner.emplace(module, *desktop, script, transcript);
      runner->Start(*app);
    }
    ui::Toolkit* previous =
        ui::Install(runner ? static_cast<ui::Toolkit*>(&*runner) : desktop.get());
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
