// Application: the main program's one automation object (IApplication) and the owner of
// everything the program keeps for its whole run: the Base services, the TemplateManager and
// Parser, the program settings, the language document, the file-type table with its two
// readers, the session list and the main frame. It is the handler of the command router's
// category "Application" and the session layer's LanguageTexts.
//
// Calling order: construct, Init (or Run, which is Init, the event loop and Shutdown),
// Shutdown, then release. Everything runs on the user-interface thread.
//
// The members live in files by topic: application.cpp (start-up, shutdown, folders, Temp),
// application_settings.cpp (settings, parameter choices, unit systems, identity),
// application_language.cpp (language texts, message boxes, language selection),
// application_commands.cpp (the command table and Execute), application_dispatch.cpp
// (IApplication's dispatch table and the members that wait for their dialogs).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/collection.h"
#include "base/commander.h"
#include "base/file_selector.h"
#include "base/progress.h"
#include "base/units.h"
#include "com/com_ptr.h"
#include "com/object.h"
#include "common/object_tracker.h"
#include "session/language_texts.h"
#include "session/readers/file_type_table.h"
#include "session/readers/t_file_processor.h"
#include "session/readers/tqx_processor.h"
#include "session/session_list.h"
#include "shell/language_document.h"
#include "shell/windows/main_frame.h"
#include "tessaron/application.h"
#include "tessaronlib/parser.h"
#include "tessaronlib/template_manager.h"

namespace tessaron {

// The program's identity and the name its settings are stored under.
inline constexpr char kProductName[] = "Kestrin Tessaron";
inline constexpr char kVersionString[] = "1.21";
inline constexpr char kVersionDate[] = "July 25, 2007";
inline constexpr char kSettingsApp[] = "Tessaron";
inline constexpr char kSettingsFile[] = "AppSettings.conf";

// Message box kinds of ShowMessage: the section the texts come from and the box's buttons.
enum MessageKind { kMessage = 0, kWarning = 1, kError = 2 };

class Application final : public DualObject<Application, IApplication, ICommandHandler>,
                          public LanguageTexts {
 public:
  static constexpr char kSource[] = "Tessaron.Application";

  Application();
  ~Application() override;

  // ---- Start-up, run and shutdown (application.cpp) ----

  // The frame Init makes; the headless frame unless set (before Init).
  void SetFrameFactory(MainFrameFactory factory) { frame_factory_ = std::move(factory); }
  // Start-up: folders from the current directory, the Base services, the TemplateManager and
  // Parser, the commands, the settings, the Temp folder, the language, the import templates,
  // the file types and the main frame, shown maximised. False only when the frame's window
  // cannot be made. A Base object that cannot be created stays null.
  bool Init();
  // Init, the event loop until Quit, then Shutdown (also when Init answered false).
  void Run();
  // Closes every session, deletes the frame, saves the settings and the import templates
  // (a failure is shown as "UnableToSaveFile" and written to standard error), deletes the
  // files recorded in Temp and unregisters the commands: that result.
  HRESULT Shutdown();
  // Destroys the frame's window and ends the event loop (exit code 1); the frame calls it
  // when its window is closed.
  void Quit();

  ComPtr<ICollection> GetSettings() const { return settings_; }
  ComPtr<ICommander> GetCommander() const { return commander_; }
  ComPtr<IFileSelector> GetFileSelector() const { return file_selector_; }
  ComPtr<IProgressMonitor> GetProgressMonitor() const { return progress_; }
  ComPtr<IParser> GetParser() const { return parser_; }
  MainFrame* Frame() const { return frame_.get(); }
  // The frame's window; kNone without one.
  ui::WindowHandle FrameWindow() const;
  CSessionList& Sessions() { return sessions_; }
  const CFileTypeTable& FileTypes() const { return file_types_; }

  // The folders: the program folder (the current directory at Init, ending in '/'), the site
  // folder, and the program folder's "Resources/DataTemplates/", "Resources/Dialogs/",
  // "Temp/", "Resources/Accelerators/", "Resources/Help/", "Resources/SiteExplorer/" and
  // "Resources/Views/".
  const std::string& GetProgramFolder() const { return program_folder_; }
  const std::string& GetSitePath() const { return site_folder_; }
  std::string GetDataTemplatesFolder() const;
  std::string GetDialogsFolder() const;
  std::string GetTempFolder() const;
  std::string GetAcceleratorsFolder() const;
  std::string GetHelpFolder() const;
  std::string GetSiteExplorerFolder() const;
  std::string GetViewsFolder() const;

  // Records the file `name` of the Temp folder as made by the program in this run: Shutdown
  // deletes it when it is then a regular file. False, recording nothing, for a name that is
  // no plain file name.
  bool RecordTempFile(const std::string& name);

  // Adds `object` under `name` to a new object inspector and shows it; nothing when no
  // inspector can be made.
  void ShowInInspector(IDispatch* object, const std::string& name);

  // ---- Settings (application_settings.cpp) ----

  // After the settings file was loaded: the version check (an old or missing "VersionNo"
  // loads the defaults file of the program folder), then the site folder, the parameter
  // choices and "Language"/"Current".
  void LoadSettings();
  // Rebuilds "ParameterChoices" of `data_import` with the 28 choices of the four targets.
  static void BuildParameterChoices(ICollection* data_import);
  // The unit of `system`'s kind (1 metric, any other English) for a unit of a known group
  // (ASCII case ignored); any other unit unchanged.
  static std::string MapUnitToSystem(const std::string& unit, LONG system);

  // ---- Language (application_language.cpp) ----

  // The common program-files folder's "Kestrin Shared/Dialectra2/", created when missing;
  // "" when no common folder is known.
  std::string GetSharedLanguageFolder() const;
  // The file of language `name` in the language folder: name + ".xml", else the name with
  // an extension ".xml" in other letter case when only such a file exists. nullopt for a
  // name that is empty, holds '/', '\' or "..", or when there is no language folder.
  std::optional<std::string> LanguageFile(const std::string& name) const;
  // Loads the file into the language document; true when it then has a "root".
  bool LoadLanguage(const std::string& path);
  const LanguageDocument& Language() const { return language_; }
  // The plain text of `key` (a child of "root"); "" when it is missing.
  std::string GetString(const std::string& key) const override;
  // The message box of `kind` with the caption of `title_key` and the text of `message_key`
  // from the kind's section, "%1", "%2", "%3" replaced by the parameters; "Unknown message:
  // " and the key for a missing text. The button pressed (kIdOk, kIdYes, kIdNo), or 0 when
  // no box was shown (a kind outside 0 to 2 with a language loaded).
  int ShowMessage(int kind, const std::string& title_key, const std::string& message_key,
                  const std::string& p1 = {}, const std::string& p2 = {},
                  const std::string& p3 = {});
  // Rewrites "Language"/"Path" and "Language"/"Choices" (the language files' names).
  void RefreshLanguageList();
  // The command "SelectLanguage": stores and loads the language `name` and shows every
  // window's texts again. A name that is no plain name is refused with the missing-file box,
  // changing nothing. Answers 1.
  int SelectLanguage(const std::string& name);

  // ---- Commands (application_commands.cpp) ----

  // The command router's call for a command of the category "Application": runs the
  // handler of `id` with the first three parameters as texts, then refreshes the frame's
  // items. An id that no command has sets *handled FALSE and shows "Invalid command:"; a
  // handler's error is shown in an "ERROR" box. Always S_OK and the 2-byte integer 0.
  HRESULT Execute(LONG id, const std::string& name, ICollection* parameters,
                  const Variant& reserved, Variant* result, VARIANT_BOOL* handled) override;

  // ---- IApplication ----
  HRESULT get_Commander(ICommander** out) override;
  HRESULT get_Settings(ICollection** out) override;
  HRESULT get_UnitManager(IUnitManager** out) override;
  HRESULT ImportSectionData(IDispatch** table) override;
  HRESULT get_TemplateManager(ITemplateManager** out) override;
  HRESULT ShowTextInputDlg(const std::string& caption, const std::string& label,
                           const std::string& value, std::string* out) override;
  HRESULT AddSiteImage() override;
  HRESULT get_VersionString(std::string* out) override;
  HRESULT get_VersionDate(std::string* out) override;
  HRESULT get_Name(std::string* out) override;
  HRESULT get_UnitSystem(LONG* out) override;
  HRESULT put_UnitSystem(LONG system) override;
  HRESULT get_ReportUserStage(const std::string& unit, double* out) override;

 private:
  // Registers the command table with the router, and removes it again
  // (application_commands.cpp).
  void RegisterCommands();
  HRESULT UnregisterCommands();
  // Shows `text` in an unowned OK box without icon under `caption`.
  static void ShowPlainBox(const std::string& caption, const std::string& text);
  // The box of a language file that cannot be opened, owned by `owner`.
  static void ShowLanguageMissing(const std::string& path, ui::WindowHandle owner);
  // The language file's path as the missing-file box shows it.
  std::string LanguagePathText(const std::string& name) const;
  // Loads "Language"/"Current" at start-up, showing the box when its file is missing.
  void LoadCurrentLanguage();
  // Saves the settings and the templates, showing what fails.
  void SaveOnShutdown();
  // Shows "UnableToSaveFile" with `path` and writes a line on standard error.
  void ReportSaveFailure(const std::string& path);
  // Deletes the recorded files of Temp that are regular files.
  void DeleteRecordedTempFiles();

  ObjectTracker tracker_{"Tessaron.Application"};
  MainFrameFactory frame_factory_;
  std::unique_ptr<MainFrame> frame_;
  CSessionList sessions_;
  CTqxProcessor tqx_reader_;
  CTFileProcessor t_file_reader_;
  CFileTypeTable file_types_;
  ComPtr<ICommander> commander_;
  ComPtr<IFileSelector> file_selector_;
  ComPtr<IUnitManager> unit_manager_;
  ComPtr<ITemplateManager> template_manager_;
  ComPtr<IParser> parser_;
  std::string program_folder_;
  std::string site_folder_;
  ComPtr<ICollection> settings_;
  LanguageDocument language_;
  ComPtr<IProgressMonitor> progress_;
  bool templates_read_ = false;          // whether WriteTemplates has a folder to write to
  std::vector<std::string> temp_files_;  // names made in Temp this run
};

}  // namespace tessaron
