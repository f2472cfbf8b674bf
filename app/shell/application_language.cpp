// Language texts: the language folder and files, the lookups, the message boxes built from
// them, the list of languages and the command "SelectLanguage".
#include "shell/application_object.h"

#include <dirent.h>

#include <algorithm>
#include <string_view>

#include "common/base_calls.h"
#include "fs/file_status.h"
#include "fs/folders.h"
#include "shell/files.h"
#include "shell/settings_values.h"
#include "text/ascii.h"
#include "ui/message_box.h"
#include "ui/toolkit.h"

namespace tessaron {
namespace {

using base_calls::Child;

constexpr std::string_view kExtension = ".xml";

// A language is named by a file name without its extension: one plain name, no "..".
bool IsLanguageName(const std::string& name) {
  // The ".." test refuses such names whatever IsPlainName accepts, so "a..b" is no language
  // either.
  return fs::IsPlainName(name) && name.find("..") == std::string::npos;
}

// The names of the folder's entries in byte order.
std::vector<std::string> EntryNames(const std::string& folder) {
  // A folder that cannot be opened gives an empty list. The entries "." and ".." are listed too,
  // and LanguageOf drops them later.
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  // Byte order keeps the language list and the scan in LanguageFile independent of the order
  // readdir returns.
  std::sort(names.begin(), names.end());
  return names;
}

// The language of a file name ending in ".xml" (any case); "" for any other name.
std::string LanguageOf(const std::string& file_name) {
  // A name of four characters or fewer, such as ".xml" itself, has no name before the extension.
  if (file_name.size() <= kExtension.size()) return {};
  // The last four characters, kExtension's length: "Francais.XML" gives ".XML", which matches, and
  // leaves the name "Francais".
  const std::string_view tail = std::string_view(file_name).substr(file_name.size() - 4);
  if (!text::EqualsIgnoreCase(tail, kExtension)) return {};
  std::string name = file_name.substr(0, file_name.size() - kExtension.size());
  return IsLanguageName(name) ? name : std::string();
}

// A message kind's section in the language file and its box style, indexed by kind: 0 Messages, 1
// Warnings with Yes and No, 2 Errors.
struct Kind {
  const char* section;
  ui::MessageButtons buttons;
  ui::MessageIcon icon;
};
constexpr Kind kKinds[] = {
    {"Messages", ui::MessageButtons::kOk, ui::MessageIcon::kNone},
    {"Warnings", ui::MessageButtons::kYesNo, ui::MessageIcon::kWarning},
    {"Errors", ui::MessageButtons::kOk, ui::MessageIcon::kError},
};

}  // namespace

std::string Application::GetSharedLanguageFolder() const {
  const auto common = fs::CommonFilesFolder();
  if (!common) return {};
  const std::string folder = *common + "/Kestrin Shared/Dialectra2";
  fs::MakeFolders(folder);  // a folder that cannot be made holds no language files
  return folder + "/";
}

std::optional<std::string> Application::LanguageFile(const std::string& name) const {
  if (!IsLanguageName(name)) return std::nullopt;
  const std::string folder = GetSharedLanguageFolder();
  // Without a common folder there is no file at all, so callers show LanguagePathText instead.
  if (folder.empty()) return std::nullopt;
  const std::string exact = folder + name + std::string(kExtension);
  if (fs::IsRegularFile(exact)) return exact;
  // The language list takes any case of the extension, so a language it lists loads.
  for (const std::string& entry : EntryNames(folder)) {
    if (LanguageOf(entry) == name && fs::IsRegularFile(folder + entry)) return folder + entry;
  }
  // When nothing is found the exact path is still given, so the caller's existence check fails and
  // the box names name + ".xml".
  return exact;
}

std::string Application::LanguagePathText(const std::string& name) const {
  return GetSharedLanguageFolder() + name + std::string(kExtension);
}

bool Application::LoadLanguage(const std::string& path) {
  language_.Load(path);
  // A file that loads but whose top element is not the root counts as not loaded.
  return static_cast<bool>(language_.Root());
}

std::string Application::GetString(const std::string& key) const {
  return language_.PlainText(key);
}

int Application::ShowMessage(int kind, const std::string& title_key, const std::string& message_key,
                             const std::string& p1, const std::string& p2, const std::string& p3) {
  ui::MessageBoxRequest box{FrameWindow(), "", "", ui::MessageButtons::kOk, ui::MessageIcon::kNone};
  bool found = false;
  if (const xml::Element root = language_.Root()) {
    // The kind is checked only with a document loaded. Without one, any kind, even 3 or -1, shows
    // the unknown-message box in the default OK style without icon. With one, a kind outside
    // kMessage to kError shows nothing and answers 0, which also keeps kKinds from being read out
    // of range.
    if (kind < kMessage || kind > kError) return 0;
    box.buttons = kKinds[kind].buttons;
    box.icon = kKinds[kind].icon;
    if (const xml::Element section = root.FirstChild(kKinds[kind].section)) {
      // A missing title key gives an empty caption, and the text is still shown.
      box.caption = section.FirstChild(title_key).Text();
      if (const xml::Element message = section.FirstChild(message_key)) {
        box.text = FillPlaceholders(message.Text(), p1, p2, p3);
        found = true;
      }
    }
  }
  if (!found) box.text = "Unknown message: " + message_key;
  return ui::Dialog().ShowMessageBox(box);
}

std::string Application::ErrorText(const ErrorRecord& error) const {
  if (const xml::Element root = language_.Root()) {
    if (const xml::Element message = root.FirstChild("Errors").FirstChild(error.key)) {
      const std::string text =
          FillPlaceholders(message.Text(), error.param1, error.param2, error.param3);
      // An empty cause adds nothing; "Open a rating first." with the cause "out of memory" becomes
      // "Open a rating first. (out of memory)".
      return error.cause.empty() ? text : text + " (" + error.cause + ")";
    }
  }
  return "Unknown message: " + error.key;
}

void Application::RefreshLanguageList() {
  const auto settings = base_calls::Require<ICollection>(settings_.get());
  const auto language = Child(settings.get(), "Language");
  const std::string folder = GetSharedLanguageFolder();
  // Path is written even when empty, so it names the folder the choices were read from.
  base_calls::Put(language.get(), "Path", Variant(folder));
  const auto choices = Child(language.get(), "Choices");
  Check<ICollection>(choices->Clear());
  std::vector<std::string> listed;
  for (const std::string& entry :
       folder.empty() ? std::vector<std::string>() : EntryNames(folder)) {
    const std::string name = LanguageOf(entry);
    // Folders named like "folder.xml" are skipped here.
    if (name.empty() || !fs::IsRegularFile(folder + entry)) continue;
    // Files that differ only in the extension's letter case, such as "Francais.xml" and
    // "Francais.XML", are listed once, the first in byte order.
    if (std::find(listed.begin(), listed.end(), name) != listed.end()) continue;
    listed.push_back(name);
    base_calls::Append(choices.get(), Variant(name));
  }
}

void Application::ShowLanguageMissing(const std::string& path, ui::WindowHandle owner) {
  ui::Dialog().ShowMessageBox({owner, "Error opening language file: " + path, "Error",
                               ui::MessageButtons::kOk, ui::MessageIcon::kError});
}

void Application::LoadCurrentLanguage() {
  RefreshLanguageList();
  const auto settings = base_calls::Require<ICollection>(settings_.get());
  // Without a stored "Current", English is taken.
  const std::string name = ReadText(Child(settings.get(), "Language").get(), "Current", "English");
  const auto file = LanguageFile(name);
  // The box has no owner because start-up reaches this point before the frame exists. A valid name
  // whose file is missing is still loaded below, and that leaves no texts.
  if (!file || !FileExists(*file)) {
    ShowLanguageMissing(file ? *file : LanguagePathText(name), ui::WindowHandle::kNone);
  }
  if (file) LoadLanguage(*file);
}

int Application::SelectLanguage(const std::string& name) {
  const auto file = LanguageFile(name);
  if (!file) {
    // Not stored, and the language loaded stays.
    ShowLanguageMissing(LanguagePathText(name), FrameWindow());
    return 1;
  }
  const auto settings = base_calls::Require<ICollection>(settings_.get());
  base_calls::Put(Child(settings.get(), "Language").get(), "Current", Variant(name));
  // A valid name is stored before the existence check, so a missing file is remembered and its box
  // is shown. Loading it then leaves no texts.
  if (!FileExists(*file)) ShowLanguageMissing(*file, FrameWindow());
  LoadLanguage(*file);
  // Without a frame the language is loaded, but no window is drawn again.
  if (!frame_) return 1;
  frame_->ShowPage("Start");
  frame_->ShowPanePagesAgain();
  frame_->UpdateLayout();
  frame_->Explorer().ReloadTree();
  // Every open rating takes the new texts; the active one last, made the active window.
  SessionWindowContainer& container = frame_->Container();
  SessionWindow* active = container.ActiveSessionWindow();
  for (SessionWindow* window : container.Windows()) {
    if (window != active) window->RefreshTexts();
  }
  if (active) {
    active->Activate();
    active->RefreshTexts();
  }
  // Always 1, whether the language loaded or not.
  return 1;
}

}  // namespace tessaron
