// Application: the main program's one automation object (IApplication) and the owner of
// everything the program keeps for its whole run: the Base services, the TemplateManager and
// Parser, the program settings, the language document, the file-type table with its two
// readers, the session list and the main frame. It is the handler of the command router's
// category "Application", the session layer's LanguageTexts and its windows' WindowHost.
//
// Calling order: construct, Init (or Run, which is Init, the event loop and Shutdown),
// Shutdown, then release. Everything runs on the user-interface thread.
//
// The members live in files by topic: application.cpp (start-up, shutdown, folders, Temp),
// application_settings.cpp (settings, parameter choices, unit systems, identity),
// application_language.cpp (language texts, message boxes, language selection),
// application_commands.cpp (the command table and Execute), application_dispatch.cpp
// (IApplication's dispatch table and its object getters), and the handlers of the commands
// in commands/: import_processes.cpp (file imports), session_commands.cpp (the rating as a
// whole), dialog_commands.cpp (the HTML dialogs),
// image_commands.cpp (site images), open_file.cpp (OpenFile) and geo_commands.cpp (geo
// files and the stage limits). The commands on a page's sources are a group of their own
// (commands/source_commands.h), which takes what it needs through CommandHost.
//
// A handler works on the active rating. Whatever it shows modally may run commands (a
// dialog's page may close the rating), so it keeps the rating's SessionRef across each
// dialog and does its follow-ups only while the rating is still open, on the COM objects it
// holds itself.
#pragma once

#include "shell/language_object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/collection.h"
#include "base/commander.h"
#include "base/file_selector.h"
#include "base/object_map.h"
#include "base/progress.h"
#include "base/units.h"
#include "com/com_ptr.h"
#include "com/object.h"
#include "common/object_tracker.h"
#include "session/language_texts.h"
#include "session/progress_sink.h"
#include "session/readers/file_type_table.h"
#include "session/readers/t_file_processor.h"
#include "session/readers/tqx_processor.h"
#include "session/session.h"
#include "session/session_list.h"
#include "shell/command_table.h"
#include "shell/commands/command_host.h"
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

class Application final : public DualObject<Application, IApplication, ICommandHandler>,
                          public CommandHost {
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
  void Quit() override;

  IApplication* Automation() override { return this; }
  IDispatch* LanguageTexts() override { return language_object_.get(); }
  ComPtr<ICollection> GetSettings() const override { return settings_; }
  ComPtr<ICommander> GetCommander() const override { return commander_; }
  ComPtr<IFileSelector> GetFileSelector() const { return file_selector_; }
  ComPtr<IProgressMonitor> GetProgressMonitor() const override { return progress_; }
  ComPtr<IParser> GetParser() const { return parser_; }
  MainFrame* Frame() const override { return frame_.get(); }
  std::string ProgramTitle() const override {
    return std::string(kProductName) + " v" + kVersionString;
  }
  // The frame's window; kNone without one.
  ui::WindowHandle FrameWindow() const;
  CSessionList& Sessions() override { return sessions_; }
  const CFileTypeTable& FileTypes() const { return file_types_; }

  // The folders: the program folder (the current directory at Init, ending in '/'), the site
  // folder, and the program folder's "Resources/DataTemplates/", "Resources/Dialogs/",
  // "Temp/", "Resources/Accelerators/", "Resources/Help/", "Resources/SiteExplorer/" and
  // "Resources/Views/".
  const std::string& GetProgramFolder() const { return program_folder_; }
  const std::string& GetSitePath() const override { return site_folder_; }
  std::string GetDataTemplatesFolder() const;
  std::string GetDialogsFolder() const;
  std::string GetTempFolder() const override;
  std::string GetAcceleratorsFolder() const override;
  std::string GetHelpFolder() const override;
  std::string GetSiteExplorerFolder() const override;
  std::string GetViewsFolder() const override;

  // Records the file `name` of the Temp folder as made by the program in this run: Shutdown
  // deletes it when it is then a regular file. False, recording nothing, for a name that is
  // no plain file name.
  bool RecordTempFile(const std::string& name);

  // Adds `object` under `name` to a new object inspector and shows it; nothing when no
  // inspector can be made.
  void ShowInInspector(IDispatch* object, const std::string& name);

  // ---- Settings (application_settings.cpp) ----

  // After the settings file was loaded: the version check (an old or missing "VersionNo"
  // loads the defaults file of the program folder; settings of this version take the
  // defaults' display unit for each column they lack or hold without one), then the site
  // folder, the parameter choices and "Language"/"Current".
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
                  const std::string& p3 = {}) override;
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

  // ---- Language texts of errors (application_language.cpp) ----

  // The text of `error`'s key in the language file's "Errors", "%1" to "%3" replaced by its
  // parameters; "Unknown message: " and the key when the file has none.
  std::string ErrorText(const ErrorRecord& error) const;

  // ---- File imports (commands/import_processes.cpp) ----
  // Errors of an import are reported to the error reporter of the progress monitor (a
  // message box without one). Results: 0 failed, 1 imported, 2 cancelled in the dialog.

  // The reader of file type `type` (ASCII case ignored) imports `path` into `page` of the
  // active rating; with `update`, the rating is then saved and shown again. False, with
  // nothing reported, for a type the file-type table does not hold.
  bool ImportWithProcessor(IProgressSink* sink, const std::string& page, const std::string& path,
                           const std::string& type, bool update);
  bool ImportProcessorFile(IProgressSink* sink, const std::string& page, const std::string& path,
                           ITemplateProcessor* reader, bool update);
  // The Parser reads `path`, the Import Data dialog shows it, and the table it makes is
  // added to `page` of the active rating (an InstantaneousQ table one source per row), which
  // is then saved and shown again.
  int ImportDelimitedFile(IProgressSink* sink, const std::string& page, const std::string& path,
                          const std::string& template_name);
  // Adds the table `parser` makes to `page` of the active rating, then saves and re-shows it.
  bool ApplyParsedData(const std::string& page, IParser* parser);

  // ---- The edit guard (commands/edit_guard.cpp) ----
  // Every edit of a rating passes here before it changes anything; for a rating that is
  // neither read only nor keeps a part unread it goes ahead at once.

  // Whether the edit of `part` of `session` may go ahead: in a read-only rating it is refused
  // with the box that says why; an edit of an object whose stored part was kept unread asks
  // once whether to replace that part ("QuestionReplaceUnreadPart"), and a yes stops keeping
  // it. True when the edit may go ahead.
  bool MayEdit(CSession& session, const CSession::EditedPart& part) override;
  // The guard before a command that `edits` the active rating (`page_argument`: its first
  // parameter). A refused command leaves the rating as it was, and its page is shown again
  // as the rating holds it. True when the command may run (also without an active rating).
  bool MayRunEdit(Edits edits, const std::string& page_argument);
  // The stored part an edit of `part` replaces, in words ("channel settings").
  std::string PartInWords(const CSession::EditedPart& part) const;

  // ---- The rating as a whole (commands/session_commands.cpp) ----

  // The session of the active session window; null when no rating is open.
  CSession* GetActiveSession() const override;
  // The window that shows `session`; null when none does.
  SessionWindow* WindowOf(const CSession* session) const override;
  // Saves `session` to its own file (a failure shows one box saying why) and shows its page
  // again: 1; 0 for null.
  int UpdateRating(CSession* session) override;
  // Saves the active rating to its own file ("UnableToSaveFile" when that fails) and shows
  // its page again: 1; 0 without an active rating.
  int UpdateAll();
  // Saves the active rating to `path` ("" for its own file) without showing it again. False
  // with "FileMustBeOpen" without a rating, and with "UnableToSaveFile" when the save fails
  // or `path` is a folder or a file that is no compound file (which stays as it was).
  bool SaveFile(const std::string& path);
  // Opens the rating file `path` ("" for the rating selected in the Site Explorer) in a new
  // session window, or brings the window that has it open forward.
  bool OpenDataSession(const std::string& path) override;
  // Closes `session` (null: the active rating) and its window without saving. True.
  bool CloseSession(CSession* session) override;
  // Puts InstantaneousQ source `index` into `group` (both read as integers; a negative one
  // does nothing). Not saved.
  bool GroupInstantaneousQData(const std::string& index, const std::string& group);
  // FlowData's ResetGeometry and ResetEquations. Not saved.
  bool ResetGeometry();
  bool ResetEquations();
  // The step checks and, when they pass, the analysis. Not saved.
  bool RunFullAnalysisCommand();
  // Selects the tab `step` places after the shown one in the active rating's window (-1: the
  // one before), going round from the last to the first; nothing without a rating.
  void SelectNextPage(int step);
  // Selects the tab of `page` ("QuickStart" ... "Analysis", ASCII case ignored).
  bool SelectPage(const std::string& page);
  // Stores the number at the start of `value`, in the length unit `unit`, as the report
  // stage. Not saved; "FileMustBeOpen" without a rating.
  bool SetReportUserStage(const std::string& value, const std::string& unit);
  // Opens the program folder's "QuickStart.pdf" with the desktop's program for it:
  // "UnableToOpenFile" when the file is missing, "UnableToShowGuide" when the viewer fails.
  bool ShowHelp();
  // The current page's Results and sources in the object inspector.
  void ShowAllData();

  // ---- HTML dialogs (commands/dialog_commands.cpp) ----

  // Runs the page `page` of the dialogs folder modally over the frame with `caption`; the
  // page sees `objects` with "Application", "Language" and, with a rating open, its
  // "FlowData". True when the page accepted. Raises when no dialog can be made or the page is
  // refused.
  bool ShowHtmlDialog(const std::string& page, const std::string& caption,
                      IObjectMap* objects) override;
  // "TextInput.htm" on a collection of "Caption", "Label", "Text" and "Multiline": the text
  // the collection holds at the end, accepted or not.
  std::string ShowTextInputDialog(const std::string& caption, const std::string& label,
                                  const std::string& text, SHORT multiline) override;
  bool HelpAbout();
  // Accepted, the geometry (or the equations) becomes the Stage-Area source in use, and the
  // rating is updated, saved and shown.
  bool ShowGeometry();
  bool ShowStageAreaEquations();
  bool ShowDisplayDialog();
  // Accepted, the rating is saved and shown; "FileMustBeOpen" without a rating.
  bool EditSiteInformation();
  // Then takes "Paths"/"SitePath" as the site folder, makes it ("UnableToCreateFolder") and
  // points the Site Explorer at it.
  bool ShowSettingsDialog();
  // The program settings, then the current page's data, in the object inspector.
  bool ShowSettings();

  // ---- Site images (commands/image_commands.cpp) ----
  // "FileMustBeOpen" without a rating; after a change the rating is saved and shown and the
  // Site Explorer's preview refreshed. LoadImage adds only a file whose contents are a
  // picture ("InvalidImageFile" otherwise, then saved all the same).

  bool LoadImage(const std::string& primary);
  bool DeleteImage(const std::string& index);
  bool RenameImage(const std::string& index);
  bool MakeImagePrimary(const std::string& index);

  // ---- OpenFile (commands/open_file.cpp) ----

  // Imports files into `page` ("" for the page shown): `path`, or the files chosen in the
  // open-several chooser, remembered per page argument in "Paths"/"OpenFile".
  bool OpenFile(const std::string& page, const std::string& path);

  // ---- Geo files and the stage limits (commands/geo_commands.cpp) ----

  // Reads a chosen geo file into FlowData (the error's key with the path when it cannot);
  // the geometry becomes the Stage-Area source in use, and with `update` the rating is saved.
  bool ImportGeoFile(bool update);
  // Copies the flow equation of the Analysis result `method` into FlowData
  // ("AnalysisDataNotFound" without one) and writes a chosen geo file. Not saved.
  bool ExportGeoFile(const std::string& method);
  // The Stage Limits form in metres; OK stores what was typed, then the rating is updated
  // and saved.
  bool ShowStageLimits();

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
  // Gives every open rating the "Columns" display settings afresh, updates its data pages
  // and shows its page again, so that a change of units or decimals shows at once.
  void ShowDisplaySettings();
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

  // The session `ref` names while it is open; null once it was closed.
  CSession* StillOpen(const SessionRef& ref) const { return sessions_.Find(ref); }
  // Saves `session` to `path` ("" its own file); a failure shows one box saying why. A file
  // changed on disk since the session read it is replaced only when the user says yes.
  bool SaveRating(CSession& session, const std::string& path);
  // Shows why `session` is read only and answers true when it is; false, showing nothing,
  // when it may be changed and saved.
  bool RefuseReadOnly(const CSession& session);
  // A new Base object map; raises when none can be made.
  static ComPtr<IObjectMap> NewObjectMap();
  // Reports `text` to the progress monitor's error reporter; without one, shows it.
  void ReportImportText(const std::string& text);
  // Why the existing file at `path` was not read as a file of `kind` (the caption of the
  // kind chosen): the reader's `error` and how the file begins.
  std::string RefusedFileText(const std::string& path, const std::string& kind,
                              const ErrorRecord& error) const;
  // The reader import into `page` of `session` (null: the file is read, nothing added). A
  // file that exists and is refused is reported with RefusedFileText.
  bool ReaderImport(CSession* session, IProgressSink* sink, const std::string& page,
                    const std::string& path, ITemplateProcessor* reader, bool update);
  // The delimited import into `page` of `session`; with `update`, the rating is then saved
  // and shown again.
  int ImportDelimitedInto(CSession& session, const std::string& page, const std::string& path,
                          bool update);
  // Adds `table` to `page` of `session` one source per row, after AddDefaultDuration: 1 when
  // some row became a source (the rating then, with `update`, saved and shown), else 0;
  // "UnableToOpenFile" is reported for each row refused, and once for a table without rows.
  int AddMeasurementRows(CSession& session, const std::string& page, const std::string& path,
                         ISampleTable* table, bool update);
  // The Import Data dialog over the Parser and the TemplateManager; true when accepted.
  bool ShowImportDialog();
  // ShowGeometry and ShowStageAreaEquations: accepted, `source` becomes the Stage-Area
  // source in use, and the rating is updated, saved and shown.
  bool ShowStageAreaDialog(const char* page, const char* caption, const char* source);
  // Makes the Stage-Area source `source` the one in use (every other one out of use).
  void UseStageAreaSource(CSession& session, const std::string& source);
  // The image commands' frame: "FileMustBeOpen" without a rating; after a `step` that
  // answers true, the rating saved and shown and the Site Explorer's preview refreshed.
  bool RunImageCommand(const std::function<bool(CSession&)>& step);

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
  ComPtr<LanguageObject> language_object_;  // "Language" of every page, over language_
  ComPtr<IProgressMonitor> progress_;
  bool templates_read_ = false;          // whether WriteTemplates has a folder to write to
  std::vector<std::string> temp_files_;  // names made in Temp this run
};

}  // namespace tessaron
