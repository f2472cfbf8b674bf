// What every toolkit's boxes, forms and file choosers share.
#include "ui/dialogs.h"

#include "fs/file_status.h"

namespace ui {
namespace {

// The part after the last '/', or the whole path when there is none. For example, "/data/old.geo"
// gives "old.geo".
std::string FileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int Dialogs::ShowMessageBox(const MessageBoxRequest& request) {
  const int answer = DoMessageBox(request);
  // An OK box always answers kIdOk. In a yes/no box, any answer other than kIdYes becomes kIdNo.
  if (request.buttons == MessageButtons::kOk) return kIdOk;
  return answer == kIdYes ? kIdYes : kIdNo;
}

std::optional<std::vector<std::string>> Dialogs::RunForm(const FormRequest& request) {
  auto answer = DoForm(request);
  // An answer with a different number of texts than fields is refused.
  if (answer && answer->size() != request.fields.size()) return std::nullopt;
  // Texts the form's reader refuses are never taken, whichever toolkit answered.
  if (answer && request.check && request.check(*answer)) return std::nullopt;
  return answer;
}

int Dialogs::ShowMenu(const MenuRequest& request) {
  const int chosen = DoMenu(request);
  // An index outside the item list becomes -1.
  return chosen >= 0 && chosen < static_cast<int>(request.items.size()) ? chosen : -1;
}

std::optional<FileChoice> Dialogs::ChooseFiles(FileChooserRequest request) {
  const int filters = static_cast<int>(request.filters.size());
  // Filter indices are one-based. An index outside 1..filters becomes 1, so 3 with two filters
  // gives 1.
  if (request.filter_index < 1 || request.filter_index > filters) request.filter_index = 1;
  // Leading dots are stripped, so ".geo" becomes "geo".
  while (!request.default_extension.empty() && request.default_extension.front() == '.') {
    request.default_extension.erase(0, 1);
  }
  auto choice = DoFileChooser(request);
  if (!choice || choice->paths.empty()) return std::nullopt;
  // An out-of-range chosen index falls back to the request's. With no filters, only an index below
  // 1 is replaced.
  if (choice->filter_index < 1 || (filters > 0 && choice->filter_index > filters)) {
    choice->filter_index = request.filter_index;
  }
  // Modes other than kOpenSeveral keep only the first path.
  if (request.mode != ChooserMode::kOpenSeveral) choice->paths.resize(1);
  if (request.mode == ChooserMode::kSave) {
    std::string& path = choice->paths.front();
    const std::string name = FileNameOf(path);
    // The extension is added only when the file name has no dot: "site" becomes "site.geo", while
    // "site.txt" is kept.
    if (!request.default_extension.empty() && name.find('.') == std::string::npos) {
      path += "." + request.default_extension;
    }
    if (fs::Exists(path)) {
      MessageBoxRequest ask{request.owner,
                            FileNameOf(path) + " already exists.\nDo you want to replace it?",
                            request.title, MessageButtons::kYesNo, MessageIcon::kWarning};
      // Any answer other than yes cancels the whole choice.
      if (ShowMessageBox(ask) != kIdYes) return std::nullopt;
    }
  }
  return choice;
}

}  // namespace ui
