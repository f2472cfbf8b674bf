// The Application's start-up, run and shutdown, its folders and the files it makes in Temp.
#include "shell/application_object.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "base/object_inspector.h"
#include "base/type_library.h"
#include "com/error_info.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "fs/file_status.h"
#include "fs/folders.h"
#include "shell/windows/main_frame_window.h"
#include "tessaronlib/type_library.h"
#include "ui/toolkit.h"

namespace tessaron {
namespace {

// The current directory with a trailing '/'; raises when it cannot be known, since every
// folder of the program is found from it.
std::string CurrentFolder() {
  // With an error_code, current_path reports failure through ec instead of throwing, so both a
  // failure and an empty path become the one ComError here.
  std::error_code ec;
  const std::filesystem::path current = std::filesystem::current_path(ec);
  if (ec || current.empty()) {
    throw ComError(E_FAIL, IApplication::kIid, "the current folder cannot be found");
  }
  std::string folder = current.string();
  // A '/' is added only when missing, so "/opt/run" becomes "/opt/run/" while "/" stays "/"; every
  // Get...Folder then appends its subfolder to this text.
  if (folder.back() != '/') folder += '/';
  return folder;
}

// Creates one folder level; an existing folder is fine.
void MakeFolder(const std::string& folder) {
  // Only one level is made, so the parent must already exist; any failure other than EEXIST is
  // printed to stderr and start-up goes on.
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "tessaron: cannot create the folder %s\n", folder.c_str());
  }
}

}  // namespace

// The lambda reads settings_ each time it is called, so the language object sees the collection
// that Init sets later and a null pointer once SaveOnShutdown clears it.
Application::Application()
    : frame_factory_(&MakeMainFrame),
      language_object_(new LanguageObject({&language_, [this] { return settings_; }})) {}

// The language object was handed the address of language_ and a lambda capturing this; it is
// detached here, as both stop being valid.
Application::~Application() { language_object_->Detach(); }

bool Application::Init() {
  // This comes first because every folder getter below appends to program_folder_.
  program_folder_ = CurrentFolder();

  commander_ = CreateComObject<ICommander>(base::kClsidCommander);
  progress_ = CreateComObject<IProgressMonitor>(base::kClsidProgressMonitor);
  file_selector_ = CreateComObject<IFileSelector>(base::kClsidFileSelector);
  unit_manager_ = CreateComObject<IUnitManager>(base::kClsidUnitManager);
  template_manager_ = CreateComObject<ITemplateManager>(tessaronlib::kClsidTemplateManager);
  parser_ = CreateComObject<IParser>(tessaronlib::kClsidParser);

  // The commander was just created; RegisterCommands returns without registering anything when it
  // is null.
  RegisterCommands();

  // The stored settings, else the defaults of the program folder.
  settings_ = base_calls::Create<ICollection>(base::kClsidCollection);
  VARIANT_BOOL loaded = VARIANT_FALSE;
  Check<ICollection>(settings_->LoadNamed(kSettingsApp, kSettingsFile, &loaded));
  if (loaded == VARIANT_FALSE) {
    // The fallback is the settings file in the program folder, read only when the named store
    // loaded nothing.
    Check<ICollection>(settings_->Load(program_folder_ + kSettingsFile, &loaded));
  }
  // Temp is made before any temp file can be recorded; DeleteRecordedTempFiles looks for names
  // inside it.
  MakeFolder(GetTempFolder());
  LoadSettings();
  sessions_.SetSettings(settings_.get());
  base_calls::Child(settings_.get(), "Measurement");
  LoadCurrentLanguage();

  if (template_manager_) {
    VARIANT_BOOL read = VARIANT_FALSE;  // a folder without templates is no error
    Check<ITemplateManager>(template_manager_->ReadTemplates(GetDataTemplatesFolder(), &read));
    // templates_read_ is set only after ReadTemplates returns, and SaveOnShutdown writes templates
    // back only when it is set.
    templates_read_ = true;
  }

  file_types_.Add(
      {"Tessaron Exchange File", "Tessaron Exchange File", "tqx", 0, 1, 1, &tqx_reader_});
  file_types_.Add({"T File", "T Files", "*", 0, 0, 1, &t_file_reader_});

  // The frame comes from frame_factory_, which is MakeMainFrame unless it is replaced before Init.
  frame_ = frame_factory_(*this, commander_.get());
  frame_->LoadAccelerators();
  // On false, Run skips the message loop and goes straight to Shutdown.
  if (!frame_->Create()) return false;
  const ui::WindowHandle window = frame_->Window();
  ui::Windows().SetText(window, ProgramTitle());
  ui::Windows().Show(window, ui::ShowState::kMaximized);
  // The progress window gets the frame as its owner only when progress_ also supports
  // IProgressWindow.
  if (const auto progress_window = progress_.As<IProgressWindow>()) {
    Check<IProgressWindow>(progress_window->put_OwnerWindow(ui::ToLong(window)));
  }
  return true;
}

void Application::Run() {
  // Held for the run: the router and the pages hold the others.
  const ComPtr<IApplication> self(this);
  bool started = false;
  try {
    // If Init raises, Shutdown still runs on whatever was built before the exception goes on; if
    // it returns false, Shutdown runs without a loop.
    started = Init();
  } catch (...) {
    Shutdown();
    throw;
  }
  if (started) {
    ui::Loop().SetKeyFilter(
        [this](const ui::KeyEvent& event) { return frame_ && frame_->PreTranslateKey(event); });
    ui::Loop().Run();
    // The filter captures this, so it is cleared before Shutdown and before Run returns.
    ui::Loop().SetKeyFilter({});
  }
  Shutdown();
}

// Shutdown may follow a partial Init: every step checks its own member, and running it a second
// time saves nothing again because settings_ and templates_read_ are cleared.
HRESULT Application::Shutdown() {
  // The sessions go while their windows and the settings still exist.
  sessions_.DeleteAll();
  frame_.reset();
  SaveOnShutdown();
  DeleteRecordedTempFiles();
  return UnregisterCommands();
}

void Application::Quit() {
  if (frame_) ui::Windows().DestroyWindow(frame_->Window());
  // The loop is asked to end with the code 1 after the frame's window is destroyed.
  ui::Loop().Quit(1);
}

ui::WindowHandle Application::FrameWindow() const {
  return frame_ ? frame_->Window() : ui::WindowHandle::kNone;
}

void Application::SaveOnShutdown() {
  if (settings_) {
    VARIANT_BOOL saved = VARIANT_FALSE;
    if (FAILED(settings_->SaveNamed(kSettingsApp, kSettingsFile, &saved)) ||
        saved == VARIANT_FALSE) {
      const auto folder = fs::SettingsFolder(kSettingsApp);
      // The message names the settings folder's file when that folder is known, else only the bare
      // file name.
      ReportSaveFailure(folder ? *folder + "/" + kSettingsFile : std::string(kSettingsFile));
    }
    sessions_.SetSettings(nullptr);
    settings_ = nullptr;
  }
  if (template_manager_ && templates_read_) {
    VARIANT_BOOL written = VARIANT_FALSE;
    if (FAILED(template_manager_->WriteTemplates("", &written)) || written == VARIANT_FALSE) {
      ReportSaveFailure(GetDataTemplatesFolder());
    }
    templates_read_ = false;
  }
}

void Application::ReportSaveFailure(const std::string& path) {
  std::fprintf(stderr, "tessaron: cannot save %s\n", path.c_str());
  ShowMessage(kError, "Error", "UnableToSaveFile", path);
}

bool Application::RecordTempFile(const std::string& name) {
  // Names that fs::IsPlainName rejects are refused with false; a duplicate is recorded once, so
  // each file is deleted once.
  if (!fs::IsPlainName(name)) return false;
  if (std::find(temp_files_.begin(), temp_files_.end(), name) == temp_files_.end()) {
    temp_files_.push_back(name);
  }
  return true;
}

void Application::DeleteRecordedTempFiles() {
  for (const std::string& name : temp_files_) {
    // Only what is still a regular file: never a link's target, never a folder.
    const std::string path = GetTempFolder() + name;
    fs::RemoveRegularFile(path);
  }
  // The list is emptied, so a later call deletes nothing twice.
  temp_files_.clear();
}

void Application::ShowInInspector(IDispatch* object, const std::string& name) {
  const auto inspector = CreateComObject<IObjectInspector>(base::kClsidObjectInspector);
  // Without an inspector object nothing is shown.
  if (!inspector) return;
  Check<IObjectInspector>(inspector->Add(name, object));
  Check<IObjectInspector>(inspector->Show(0));
}

std::string Application::GetDataTemplatesFolder() const {
  return program_folder_ + "Resources/DataTemplates/";
}
std::string Application::GetDialogsFolder() const { return program_folder_ + "Resources/Dialogs/"; }
std::string Application::GetTempFolder() const { return program_folder_ + "Temp/"; }
std::string Application::GetAcceleratorsFolder() const {
  return program_folder_ + "Resources/Accelerators/";
}
std::string Application::GetHelpFolder() const { return program_folder_ + "Resources/Help/"; }
std::string Application::GetSiteExplorerFolder() const {
  return program_folder_ + "Resources/SiteExplorer/";
}
std::string Application::GetViewsFolder() const { return program_folder_ + "Resources/Views/"; }

}  // namespace tessaron
