// CSession: one open rating. It holds the four workflow pages ("Stage-Area", "ContinuousQ",
// "InstantaneousQ", "Analysis", each an AnalysisData sharing the program's per-column
// settings "Columns"), the rating's FlowData, a VelocityIndex, the session settings (stored
// in the rating file), the step status and the analysis data session (both in memory only),
// the rating file's path, a name and the last error.
//
// Calling order: construct, SetColumnSettings (which creates the pages), SetName, then for
// an existing rating Open; afterwards any member; at the end the destructor. The session
// list owns the sessions that windows show (session_list.h); the Site Explorer builds
// short-lived ones of its own.
//
// Errors: members that answer false (or 0) with a key leave it as the last error
// (GetError), replaced by each new error and never cleared by a success. A failing call
// into a page, FlowData or collection raises its ComError unless the member says
// otherwise; a COM member whose creation failed stays null and raises E_POINTER when a
// member needs it. Page names compare ignoring ASCII case. Everything runs on the one
// user-interface thread.
//
// The members live in files by topic: session.cpp (the document), session_file.cpp (the
// rating file), session_sources.cpp (adding source data), session_images.cpp (site
// images), session_display.cpp (display units and the report stage), session_pages.cpp
// (page updates), session_steps.cpp (the step status and the step checks),
// session_stage_area.cpp (the Stage-Area page and step 1), session_series.cpp (the
// ContinuousQ and InstantaneousQ pages, steps 2 and 3) and session_analysis.cpp (the full
// analysis run).
//
// The workflow: a command that changed a page's sources calls UpdatePage; the commands that
// run the analysis (and showing the QuickStart, InstantaneousQ or Analysis page) call
// CheckAndRunAnalysis, which checks every step (CheckAllSteps) and, when all pass, runs the
// analysis (RunFullAnalysis). The checks and the matching leave their messages in the step
// status ("Feedback"); each pass starts from an empty one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/collection.h"
#include "base/data_session.h"
#include "base/sample_table.h"
#include "com/com_ptr.h"
#include "common/error_record.h"
#include "fs/file_identity.h"
#include "fs/owner_lock.h"
#include "session/kept_parts.h"
#include "session/language_texts.h"
#include "session/measurement_matching.h"
#include "session/progress_sink.h"
#include "session/session_view.h"
#include "statvane/velocity_index.h"
#include "tessaronlib/analysis_data.h"
#include "tessaronlib/flow_data.h"

namespace tessaron {

class CFileTypeTable;
class ITemplateProcessor;

class CSession {
 public:
  // Creates the FlowData, the VelocityIndex, the session settings, the step status and the
  // analysis data session by class id; one that cannot be created stays null (nothing is
  // raised). `texts` and `view` (each may be null) belong to others; the view is held
  // weakly (session_view.h).
  CSession(const LanguageTexts* texts, SessionView* view);
  // Writes the column display settings of the pages back into "Columns", asks a view that
  // still exists to close, frees the pages' sources and releases everything. Never raises.
  ~CSession();
  CSession(const CSession&) = delete;
  CSession& operator=(const CSession&) = delete;

  // ---- The document (session.cpp) ----

  // The first page called `name`; null when none.
  ComPtr<IAnalysisData> GetPage(const std::string& name) const;
  // The page's Name.
  static std::string PageName(IAnalysisData* page);
  // The pages in their order: the four of SetColumnSettings, then those an open added.
  const std::vector<ComPtr<IAnalysisData>>& GetPages() const { return pages_; }
  // Creates the page `name` unless there is one (appending it), then hands the page the
  // column settings. Raises E_POINTER when the page cannot be created.
  void EnsurePage(const std::string& name);
  // Holds `columns` as the column settings, then ensures the four pages in their order.
  void SetColumnSettings(ICollection* columns);
  ComPtr<ICollection> GetColumnSettings() const { return columns_; }

  // The rating file's path: set by Open and SetPath, never by Save. SetPath is for a rating
  // whose folder was moved: the owner lock Open took moves with it.
  const std::string& GetPath() const { return path_; }
  void SetPath(std::string path);
  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  ComPtr<ICollection> GetSettings() const { return settings_; }
  ComPtr<IFlowData> GetFlowData() const { return flow_data_; }
  ComPtr<IVelocityIndex> GetVelocityIndex() const { return velocity_index_; }
  ComPtr<ICollection> GetStepStatus() const { return step_status_; }
  ComPtr<IDataSession> GetAnalysisDataSession() const { return analysis_data_session_; }

  void SetError(std::string key, std::string param1 = {}, std::string param2 = {},
                std::string param3 = {});
  ErrorRecord GetError() const { return error_; }

  // The folder of the path with its trailing '/' ("/sites/Main Weir/rating.tqdata" gives
  // "/sites/Main Weir/"; "" for a path without a folder), also stored in the session
  // settings as "SessionPath".
  std::string UpdateSessionPath();
  // The name of the folder holding the rating file ("Main Weir" for the path above); ""
  // when the path has no '/' or only a leading one.
  std::string GetRatingName() const;
  // An automation date (days) as the Variant's date text ("2007-03-01 12:30:00").
  static std::string DateToText(double date);
  // A date of an information summary: as DateToText, but with its time at midnight too
  // ("2007-03-01 00:00:00"), so that the two ends of a range read alike.
  static std::string SummaryDateText(double date);

  // The language text of `key`; "" when there is none or the session has no texts.
  std::string GetString(const std::string& key) const;
  // The view while it exists; null after it was destroyed or when there was none.
  SessionView* GetView() const;
  // Ends the link to the view: the session never reaches it again.
  void DetachView();

  // ---- The rating file (session_file.cpp) ----

  // Writes the rating file at `path` ("" for the session's path): "Settings", "FlowData"
  // and "DataPages" with one storage per page, then the parts Open kept, each over what was
  // written in its place. The file is replaced only when every step succeeded; otherwise
  // false, the previous file as it was and none left where there was none, with the reason:
  // "UnableToSaveNoSpace", "UnableToSaveTooLarge", "UnableToSaveNotAllowed" or
  // "UnableToSaveNoFolder" when the file system said so, else "UnableToSaveFile" (each with
  // the path). Refused before anything is written: the session's own path while it is read
  // only (GetReadOnlyReason: "UnableToSaveOpenElsewhere" with the path and the holder, or
  // "UnableToSaveNotAllowed"); a path whose rating another holder has open
  // ("UnableToSaveOpenElsewhere"); and, unless `replace_changed`, the session's own file when
  // another file stands there than the one this session last read or wrote
  // ("UnableToSaveChangedOnDisk" with the path). Before it writes, it removes the temporary
  // files that killed saves of `path` left (fs::RemoveLeftTemporaries). Never raises.
  bool Save(const std::string& path, bool replace_changed = false);
  // The key by which a save refused by the storage with `hr` says why (as Save's).
  static std::string SaveErrorKey(HRESULT hr);
  // Reads the rating file at `path` into this session: the session settings (empty ones
  // when "Settings" does not load), the FlowData and, with `load_pages`, every stored page
  // (a name that is no page adds one), whose sources replace the page's; then updates
  // "Stage-Area", "ContinuousQ" and "InstantaneousQ", sets the path and the view's title.
  // With `load_pages` (an open for working on the rating, not a preview), it first takes the
  // rating's owner lock (rating_owner.h), held until the session ends; when another holds
  // it, or no lock can be made beside the file, or a file that is no lock file stands as it,
  // the session is read only; holding it, it removes the temporary files of killed saves of
  // the rating (as Save does, when no other program holds the lock). Stored parts that
  // cannot be read (the session settings, FlowData's settings, a page's source) are kept as
  // stored (GetUnreadParts) and written back by every save. False with "UnableToOpenFile"
  // (the path), the session as before the call, when the file is no readable rating. Never
  // raises.
  bool Open(const std::string& path, bool load_pages);
  // Whether Open found the rating held by another or unlockable: its own file is then never
  // written.
  bool IsReadOnly() const { return !read_only_reason_.key.empty(); }
  // Why the session is read only: "RatingOpenElsewhere" (the path, the holder),
  // "RatingFolderReadOnly" (the path) or "RatingLockFileForeign" (the path, the lock file); an
  // empty key when it is not.
  const ErrorRecord& GetReadOnlyReason() const { return read_only_reason_; }
  // The parts of the file the last Open could not read and keeps, as paths in the file
  // ("DataPages/InstantaneousQ/SourceData/00003"); empty when it read everything.
  std::vector<std::string> GetUnreadParts() const { return kept_.Paths(); }

  // ---- Edits of a rating that is read only or keeps unread parts (session_edits.cpp) ----
  // Every edit of the rating (a command, a page's script) passes one guard before it changes
  // anything: in a read-only session it is refused; an edit of an object whose stored part
  // was kept unread asks once whether that part may be replaced, and a yes stops keeping it.

  // The object an edit changes: the session settings, FlowData, or the page `page`.
  struct EditedPart {
    enum Kind { kSettings, kFlowData, kPage } kind = kSettings;
    std::string page;  // for kPage (ASCII case ignored)
  };
  // Whether edits need the guard's look at all: the session is read only or keeps a part
  // unread. False for a sound rating, whose edits then go ahead without any further look.
  bool GuardsEdits() const { return IsReadOnly() || !kept_.empty(); }
  // The kept parts that an edit of `part` replaces (as GetUnreadParts writes them): the
  // stored "Settings", FlowData's "Settings", or the page's kept sources. Empty when it
  // replaces none.
  std::vector<std::string> UnreadPartsOf(const EditedPart& part) const;
  // Stops keeping the parts an edit of `part` replaces: every later save writes the
  // object's own state in their place. The other kept parts stay kept.
  void ReplaceUnreadParts(const EditedPart& part);

  // ---- Source data (session_sources.cpp) ----

  // Adds `table` as a new source of `page`, named with five digits one above the largest
  // number the page's source names begin with; the table is its raw table as it is, one row
  // per sample. The source's information is `info` (with "Group" one above the page's
  // highest) or the session's own, with "Caption" and "FileName" the file-name part of
  // `source_name`; its working table takes the "Columns" settings; the page is updated.
  // False without a table or page, for a "Time" table without rows (no key), with
  // "FileAlreadyLoaded" (the file name) when a source holds the same data, and with
  // "SourceDataNameAlreadyExists" (the name) when the new name is taken or its number would
  // pass 2^31 - 1.
  bool AddSourceData(const std::string& page, const std::string& source_name, ISampleTable* table,
                     ICollection* info);
  // Adds `tables` in order, each as AddSourceData adds it without information, and updates
  // the page once after the last addition instead of after each: the page, its sources and
  // the session's last error end as the additions one by one leave them. Per table, whether
  // it became a source; all false without such a page.
  std::vector<bool> AddSourceTables(const std::string& page, const std::string& source_name,
                                    const std::vector<ComPtr<ISampleTable>>& tables);
  // Adds the table of a reader whose Open succeeded, with its information. The reader's
  // "FlowDataType" names the page only when the reader's entry in `types` offers that page
  // ("Stage-Area", "ContinuousQ", "InstantaneousQ"); otherwise `page` is kept. The source
  // name is the information's "FilePath", or the reader's path without information. False
  // without a reader, and, when the reader gives no table, with the reader's last error (or
  // "NoValidDataFound" when it has none). `progress` and `types` may be null.
  bool ImportFromProcessor(const std::string& page, ITemplateProcessor* reader,
                           IProgressSink* progress, const CFileTypeTable* types);
  // The duplicate test: equal row counts, and when both have a real time (a "Time" whose
  // first value is valid and not 0.0), equal texts (ignoring ASCII case) of its first and
  // last rows; else the same columns by position (names ignoring ASCII case, storage units)
  // with the same values and validity in every row. False when either is null. A page's
  // source is compared by its raw table, as imported: without the closing row (the last row
  // repeated, all invalid, one second later) that imports of earlier versions appended.
  static bool IsSameData(ISampleTable* a, ISampleTable* b);
  // The sources of `page` by group for the Group Data dialog: "Groups"/<group "%05d">/
  // <source> with "Use" (16-bit) and "Time" (the text of the first "Time", "" for a table
  // without "Time", "No Samples" without a table or rows). Null without a page or sources.
  ComPtr<ICollection> BuildGroupsCollection(const std::string& page);

  // ---- Site images (session_images.cpp) ----
  // Images are the children of the session settings' "Images", addressed by position:
  // "FilePath" (a file name in the rating folder), "Caption", "Primary" (-1 or 0).

  // Copies the regular file `source_path` into the rating folder under its own file name,
  // made unique with a number ("photo2.jpg"), and lists it as the next "%04d" image with
  // that name as caption and `primary` as its mark; a primary image then clears the others'
  // marks. False with "UnableToAddImage" (the source path) without a session path, when
  // the copy fails (the marks unchanged) or when the next number would pass 2^31 - 1.
  bool AddImage(const std::string& source_path, SHORT primary);
  // Deletes the image's file (the file-name part of its "FilePath" in the rating folder,
  // when it is a regular file) and its entry. False for an index out of range; with
  // "UnableToDeleteFile" (the file's path) without a session path, for the names "", ".",
  // ".." and the rating file's, and when the file cannot be deleted (the entry stays).
  bool DeleteImage(int index);
  // The image's "Caption" (" " when it has none); "" out of range.
  std::string GetImageCaption(int index);
  // False out of range.
  bool SetImageCaption(int index, const std::string& caption);
  // Marks the image primary (-1) and every other not (0). False out of range.
  bool MakeImagePrimary(int index);
  // Replaces `file_name` by the first of it, stem1.ext, stem2.ext ... that names nothing in
  // `folder` (which ends with '/'). Always true.
  static bool MakeUniqueFileName(const std::string& folder, std::string& file_name);

  // ---- Display units and the report stage (session_display.cpp) ----

  // For every page in order, the display settings of each column of its Results' first
  // table replace the child of the column's name in "Columns" (the last page wins).
  void StoreColumnDisplaySettings();
  // Writes the child `column` of `info`: "Name", "Column", "Unit" (the display unit's name,
  // else the storage unit's), "Min" and "Max" of the valid values in that unit. Nothing
  // when the table has no such column.
  void AddColumnRangeEntry(ISampleTable* table, ICollection* info, const std::string& column);
  // Writes the child `key` of `info`: "Name", "Column" and "Value".
  void AddInformationEntry(ICollection* info, const std::string& column, const std::string& key,
                           const std::string& name, const std::string& value);
  // Stores `value`, given in the length unit `unit`, in metres as the session settings'
  // "Display"/"Analysis"/"ShowStage". A unit that is no length converts nothing. True.
  bool SetReportUserStage(double value, const std::string& unit);
  // "ShowStage" (0 when missing or no number) in the length unit `unit`.
  double GetReportUserStage(const std::string& unit);

  // ---- Page updates (session_pages.cpp) ----
  // Page names compare ignoring ASCII case. An index out of range is passed to the page,
  // which ignores it; the page is updated all the same.

  // Rebuilds the page's Results: for "Stage-Area" first its two generated sources
  // (RebuildStageAreaSources), then the merge of its sources, then the information
  // summaries (of the Stage-Area Results; of every ContinuousQ or InstantaneousQ source and
  // the Results), written whatever the merge answered. The merged columns take the display
  // settings of their names ("Columns"), the generated ones too, so that the page shows
  // and the session later stores what the settings say. 1 when the merge answered TRUE,
  // else 0; 0 with "AnalysisDataNotFound" when there is no such page. No step check runs.
  int UpdatePage(const std::string& page);
  // Deletes source `index` of the page and updates it. 0 without such a page, else 1.
  int DeleteSource(const std::string& page, int index);
  // Switches source `index` on or off and updates the page. On "Stage-Area", switching a
  // source on switches every other one off. 0 without such a page, else 1.
  int ToggleUseSource(const std::string& page, int index);
  // Puts InstantaneousQ source `index` into `group` and updates the page. 1.
  int SetMeasurementGroup(int index, int group);

  // ---- The step status and the step checks (session_steps.cpp) ----
  // The step status, one child per page: "Status" (the page's last check: 0 passed, 1
  // problems found, -1 no data) and one unnamed child per message, in the order written:
  // "Status" (1 for the checks, 0 for the matching), "ErrorCode" and "Command" (written also
  // when empty), and "Param1" to "Param3", each only when not empty.

  // Appends one message to the page's child (created when missing).
  void SetStepStatus(const std::string& page, int status, const std::string& error_code,
                     const std::string& command, const std::string& param1 = {},
                     const std::string& param2 = {}, const std::string& param3 = {});
  // Sets the page's "Status" (its child created when missing).
  void SetStepState(const std::string& page, int status);
  // Runs the page's check ("Analysis" always passes) and stores its result as the page's
  // "Status"; answers it. 0, storing nothing, for a name that is no page or no step.
  int CheckStep(const std::string& page);
  // Empties the step status and the analysis results (ClearAnalysisResults), then checks
  // "Stage-Area", "ContinuousQ", "InstantaneousQ" and "Analysis", every one whatever the
  // others gave. 1 when all four passed, else 0.
  int CheckAllSteps();
  // CheckAllSteps, then, when every step passed, RunFullAnalysis; 1 when both answered 1.
  int CheckAndRunAnalysis();

  // ---- The Stage-Area page and step 1 (session_stage_area.cpp) ----
  // The page's two generated sources: "_stagearea_geometry_" (FlowData's geometry table,
  // captioned with the language texts of "GeometryType" and of the geometry type, "None"
  // without one) and "_stagearea_equations_" (the equations' table, captioned with
  // FlowData's summary, with or without equations). At most one source of the page is in
  // use.

  // Rebuilds both generated sources, then keeps only the first source in use in use. 1.
  int RebuildStageAreaSources();
  // Empties the geometry source (keeping its information) and refills it from FlowData; a
  // geometry without a table with rows, or one too large for a table, switches it off.
  void RebuildGeometrySource();
  // The same for the equations source: without equations it is switched off; equations
  // that fail FlowData's checks, or too large a table, leave it empty and its use as it was.
  void RebuildEquationsSource();
  // Rewrites the Stage-Area summary of `results`: the column ranges of "Stage" and "Area",
  // and the child "StageLimits" ("Min", "Max" and "Unit": FlowData's stage limits in its
  // distance unit) when the limits are set (not both negative).
  void UpdateStageAreaInformation(IDataSession* results);
  // Why source `index` of `page` cannot be deleted: the key of the message saying so
  // ("GeometrySourceNotDeletable", "EquationsSourceNotDeletable") for the Stage-Area page's
  // generated sources, which every update makes again; "" for every other source.
  std::string UndeletableSourceMessage(const std::string& page, int index);
  // Step 1: -1 with "Step1NoDataFound" without Results rows holding "Stage" and "Area" (and
  // then, for equations in use that fail FlowData's checks, FlowData's error with
  // "ShowStageAreaEquations"); 1 with "SelectGeometryOrEquations" when both sources are in
  // use, or with FlowData's error when the equations in use fail its checks; else 0.
  int CheckStageAreaStep();

  // ---- The ContinuousQ and InstantaneousQ pages, steps 2 and 3 (session_series.cpp) ----
  // A summary ("TessaronInformation"/"Parameters"): "SampleCount" (the rows with a valid
  // "SampleNumber"; for a table without that column, the rows with a valid "Time", or every
  // row when it has neither), "StartDate" and "EndDate" (the smallest and largest valid
  // "Time" as text; only for a table with "Time"; " " each for a ContinuousQ count of 0 and
  // for an InstantaneousQ table without rows), then the column ranges: "Stage" and
  // "VelocityX" for continuous data, "TotalDischarge" for measurements. A session without a
  // working table gets an empty summary.

  void WriteContinuousQInformation(IDataSession* session);
  // WriteContinuousQInformation for the data session of every source of `page`, in order.
  void UpdateContinuousQSourceInformation(IAnalysisData* page);
  void WriteInstantaneousQInformation(IDataSession* session);
  void UpdateInstantaneousQSourceInformation(IAnalysisData* page);
  // Step 2: -1 with "Step2NoDataFound" without a source or Results table; 1 with
  // "NoTimeDataFound", "NoStageDataFound", "NoVelocityDataFound" for each missing column (in
  // that order; names compare ignoring ASCII case); else 0. Rows do not matter.
  int CheckContinuousQStep();
  // Step 3: the same with "Step3NoDataFound" and "NoTimeDataFound", "NoDurationDataFound",
  // "NoDischargeDataFound" for "Time", "Duration", "TotalDischarge".
  int CheckInstantaneousQStep();

  // ---- The full analysis run (session_analysis.cpp) ----

  // Clears the analysis results, matches every InstantaneousQ measurement with a valid time
  // to the ContinuousQ record and the Stage-Area table (measurement_matching.h), writing a
  // step message on "Analysis" for each one left out and marking its "GroupNumber" invalid
  // (the others valid), and hands the table of matched measurements with the continuous
  // record to a new FlowAnalyzer, which fills the Analysis page's Results and the analysis
  // data session. Then writes into the Results' information either the summary
  // "TessaronInformation" (the first ContinuousQ source in use's "Instrument",
  // "SerialNumber" and "SystemElevation", and under "Parameters" "SampleCount",
  // "StartDate", "EndDate" and the ranges of "Stage", "VelocityX" and "TotalDischarge") or,
  // when the analysis failed, "Error" ("ErrorCode" and the non-empty "Param1" to
  // "Param3"). 1 when the analysis succeeded; 0 when it failed, and 0 without writing
  // anything when there are no measurement rows or a needed column is missing. Raises the
  // ComError of a missing results table or a failed call.
  int RunFullAnalysis();
  // Deletes the Analysis page's sources and empties the analysis data session and the
  // Analysis page's Results (its tables and information). 1.
  int ClearAnalysisResults();
  // Copies the coefficients (c0, c1, c2; missing ones 0) of the Analysis Results table
  // `method` into FlowData's flow equation as velocity scale c1, offset c0 and level scale
  // c2. 0, changing nothing, when there is no such table; else 1.
  int PutFlowEquationFromAnalysis(const std::string& method);

 private:
  struct AnalysisInputs;

  // Applies the display settings of "Columns" to each column of `table` that has some.
  void ApplyDisplaySettings(ISampleTable* table);

  // The caption of the geometry source for a geometry type.
  std::string GeometryCaption(LONG type) const;
  // The summary of continuous data (true) or measurements (false).
  void WriteSeriesInformation(IDataSession* session, bool continuous);
  // Step 2 or 3 on the page `page`.
  int CheckSeriesStep(const std::string& page, const char* caption_key, const char* no_data_key,
                      const char* const (&columns)[3], const char* const (&messages)[3]);
  // Matches InstantaneousQ row `row`; false, after writing its step message, when it is
  // left out. A row whose Time, Duration or TotalDischarge is invalid is left out with
  // "InvalidMeasurementValues" (its time as text, the invalid columns, its 1-based row),
  // one with all three invalid (no measurement) without a message.
  bool MatchMeasurement(LONG row, const AnalysisInputs& inputs, MatchedMeasurement* result);
  // The summary of a successful run.
  void WriteAnalysisInformation(ISampleTable* measurements, ICollection* info);

  // Asks the view to close, frees every page's sources, drops the pages, clears the step
  // status and releases the FlowData.
  void Close() noexcept;
  struct KnownSources;
  // AddSourceData without the page's update; with `known` (the page's sources as gathered
  // before, kept up to date here) in place of reading every source again.
  bool AddSourceWithoutUpdate(const std::string& page, const std::string& source_name,
                              ISampleTable* table, ICollection* info, KnownSources* known);
  // The rating folder for the image members: the folder of the path; false (after setting
  // `key` with `param1`) when the session has no path.
  bool ImageFolder(const char* key, const std::string& param1, std::string* folder);
  // The image at `index` of "Images"; null out of range.
  ComPtr<ICollection> ImageAt(int index);

  std::vector<ComPtr<IAnalysisData>> pages_;
  ComPtr<ICollection> columns_;
  // The rating file as Open left it: its owner lock, why it is read only, the identity of
  // the file last read or written at the path, and the parts that could not be read.
  fs::OwnerLock lock_;
  ErrorRecord read_only_reason_;
  std::optional<fs::FileIdentity> disk_identity_;
  KeptParts kept_;
  SessionView* view_ = nullptr;
  std::weak_ptr<const char> view_alive_;
  std::string path_;
  std::string name_;
  const LanguageTexts* texts_ = nullptr;
  ComPtr<IFlowData> flow_data_;
  ComPtr<IVelocityIndex> velocity_index_;
  ErrorRecord error_;
  ComPtr<ICollection> step_status_;
  ComPtr<ICollection> settings_;
  ComPtr<IDataSession> analysis_data_session_;
};

}  // namespace tessaron
