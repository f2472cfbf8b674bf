// Base::FileSelector: open and save dialogs over the active window.
#include "base/file_selector.h"

#include "com/object.h"
#include "fs/file_status.h"
#include "shell/shell_classes.h"
#include "ui/toolkit.h"

namespace base {
namespace {

// A folder to start in, or a file whose folder to start in with its name proposed.
void StartAt(const std::string& initial_path, ui::FileChooserRequest* request) {
  // An empty path leaves both the folder and the name unset, so the dialog picks where it starts.
  if (initial_path.empty()) return;
  // A path naming an existing folder is used whole, with no name proposed.
  if (fs::FolderExists(initial_path)) {
    request->initial_folder = initial_path;
    return;
  }
  // Any other path is split at its last slash: "/data/site.jpg" gives folder "/data" and name
  // "site.jpg", and a bare "site.jpg" proposes only the name.
  const auto slash = initial_path.rfind('/');
  if (slash == std::string::npos) {
    request->initial_name = initial_path;
  } else {
    // For "/site.jpg" the slash is at 0, so one character is kept and the folder is "/".
    request->initial_folder = initial_path.substr(0, slash == 0 ? 1 : slash);
    request->initial_name = initial_path.substr(slash + 1);
  }
}

class FileSelector : public DualObject<FileSelector, IFileSelector> {
 public:
  HRESULT SelectOpenFile(const std::string& title, const std::string& filter,
                         const std::string& initial_path, std::string* path) override {
    return Select(ui::ChooserMode::kOpenOne, title, filter, initial_path, "", path);
  }
  HRESULT SelectSaveFile(const std::string& title, const std::string& filter,
                         const std::string& initial_path, const std::string& default_extension,
                         std::string* path) override {
    return Select(ui::ChooserMode::kSave, title, filter, initial_path, default_extension, path);
  }

 private:
  // Both dialogs share this. The dialog is owned by the active window, and the filter text is
  // parsed into filters. Open passes an empty default extension.
  static HRESULT Select(ui::ChooserMode mode, const std::string& title, const std::string& filter,
                        const std::string& initial_path, const std::string& default_extension,
                        std::string* path) {
    if (!path) return E_POINTER;
    ui::FileChooserRequest request;
    request.mode = mode;
    request.owner = ui::Windows().Active();
    request.title = title;
    request.filters = ui::ParseFileFilters(filter);
    request.default_extension = default_extension;
    StartAt(initial_path, &request);
    // A cancelled dialog still answers S_OK, with an empty path. A made choice answers only its
    // first path.
    const auto choice = ui::Dialog().ChooseFiles(std::move(request));
    *path = choice ? choice->paths.front() : std::string();
    return S_OK;
  }
};

}  // namespace

HRESULT CreateFileSelector(const IID& iid, void** out) {
  return FileSelector::CreateInstance(iid, out);
}

}  // namespace base

// SelectOpenFile has dispid 1 and SelectSaveFile has dispid 2.
const DispatchTable<IFileSelector>& GetDispatchTable(IFileSelector*) {
  static const DispatchTable<IFileSelector> table{
      DispMethod<&IFileSelector::SelectOpenFile>("SelectOpenFile", 1),
      DispMethod<&IFileSelector::SelectSaveFile>("SelectSaveFile", 2),
  };
  return table;
}
