// The command OpenFile: data files into a data page of the active rating, chosen in the
// open-several chooser under the filters of the page, each imported by the road of its
// filter under one progress window, then the rating saved and shown once.
#include "shell/application_object.h"

#include <algorithm>

#include "common/base_calls.h"
#include "fs/file_status.h"
#include "session/session.h"
#include "shell/commands/monitor_progress.h"
#include "shell/commands/open_file.h"
#include "shell/files.h"
#include "shell/settings_values.h"
#include "text/ascii.h"
#include "ui/toolkit.h"

namespace tessaron {

using namespace base_calls;

namespace {

constexpr char kNoType[] = "~None";

// The page kinds of the file-type table's page flags.
int PageKind(const std::string& page) {
  if (text::EqualsIgnoreCase(page, "Stage-Area")) return 2;
  if (text::EqualsIgnoreCase(page, "ContinuousQ")) return 3;
  if (text::EqualsIgnoreCase(page, "InstantaneousQ")) return 4;
  return 0;
}

// The folder of `path` with one trailing '/'.
std::string FolderWithSlash(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The text after the last '/' or '\'.
std::string FileNameShown(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// "Paths"/"OpenFile"/<page>: for the empty page the first unnamed child, made once.
ComPtr<ICollection> RememberedChoice(ICollection* settings, const std::string& page) {
  const ComPtr<ICollection> open_file = Child(Child(settings, "Paths").get(), "OpenFile");
  if (!page.empty()) return Child(open_file.get(), page);
  const LONG count = ItemCount(open_file.get());
  for (LONG i = 0; i < count; ++i) {
    VARIANT_BOOL child = VARIANT_FALSE;
    Check<ICollection>(open_file->IsCollection(Variant(i), &child));
    if (child != VARIANT_FALSE && ItemName(open_file.get(), i).empty()) {
      return FindChild(open_file.get(), Variant(i));
    }
  }
  return Child(open_file.get(), "");
}

// The open-several chooser over `owner`: the paths chosen, empty when cancelled. `folder`
// (where it starts, when that is a folder) becomes the folder of the last path, with a
// trailing '/', and `filter_index` (1-based) the filter chosen.
std::vector<std::string> SelectFiles(ui::WindowHandle owner, const std::string& title,
                                     const std::string& filter, std::string& folder,
                                     LONG& filter_index) {
  ui::FileChooserRequest request;
  request.mode = ui::ChooserMode::kOpenSeveral;
  request.owner = owner;
  request.title = title;
  request.filters = ui::ParseFileFilters(filter);
  request.filter_index = filter_index;
  request.initial_folder = fs::FolderExists(folder) ? CollapseSeparators(folder) : std::string();
  const auto choice = ui::Dialog().ChooseFiles(request);
  if (!choice) return {};
  filter_index = choice->filter_index;
  for (const std::string& path : choice->paths) folder = FolderWithSlash(path);
  return choice->paths;
}

}  // namespace

std::vector<FileFilterEntry> OpenFileFilters(const CFileTypeTable& types, int kind) {
  std::vector<FileFilterEntry> filters;
  for (int i = 0; i < types.GetCount(); ++i) {
    if (types.GetField(i, kind) != 0) {
      filters.push_back({types.GetName(i), types.GetDescription(i), types.GetExtension(i), 1});
    }
  }
  filters.push_back({kNoType, "ASCII Data Files", "*", 0});
  filters.push_back({kNoType, "CSV (Comma delimited) Files", "csv", 0});
  return filters;
}

std::string OpenFileFilterText(const std::vector<FileFilterEntry>& filters) {
  std::string text;
  for (const FileFilterEntry& f : filters) {
    const std::string extension = text::ToLowerAscii(f.extension);
    text += f.description + " (*." + extension + ")|*." + extension + "|";
  }
  return text + "|";
}

bool Application::OpenFile(const std::string& page_argument, const std::string& path) {
  const auto settings = Require<ICollection>(settings_.get());
  const ComPtr<ICollection> remembered = RememberedChoice(settings.get(), page_argument);
  std::string folder = ReadText(remembered.get(), "DefaultPath", "");
  LONG filter_index = ReadLong(remembered.get(), "LastFilter", 0);

  CSession* session = GetActiveSession();
  if (!session) {
    ShowMessage(kError, "Error", "FileMustBeOpen");
    return false;
  }
  std::string page = page_argument;
  if (page.empty()) {
    const SessionWindow* window = WindowOf(session);
    page = window ? window->CurrentPageName() : "";
  }
  const int kind = PageKind(page);
  if (kind == 0) return false;
  // Nothing is imported into a rating that could not be saved with it.
  if (RefuseReadOnly(*session)) return true;

  const std::vector<FileFilterEntry> filters = OpenFileFilters(file_types_, kind);
  const SessionRef ref = sessions_.RefOf(session);
  std::vector<std::string> selection;
  if (!path.empty()) {
    selection.push_back(path);
  } else {
    selection = SelectFiles(FrameWindow(), "Select file(s)", OpenFileFilterText(filters), folder,
                            filter_index);
  }
  Put(remembered.get(), "DefaultPath", Variant(folder));
  Put(remembered.get(), "LastFilter", Variant(filter_index));
  std::sort(selection.begin(), selection.end(),
            [](const std::string& a, const std::string& b) { return CompareFileNames(a, b) < 0; });

  // One road for every file: the remembered filter's, or delimited text for none (0) and for
  // an index the list does not have (an edited settings file).
  std::string type;
  bool reader = false;
  if (filter_index >= 1 && filter_index <= static_cast<LONG>(filters.size())) {
    type = filters[static_cast<std::size_t>(filter_index - 1)].name;
    reader = filters[static_cast<std::size_t>(filter_index - 1)].is_reader != 0;
  }
  if (selection.empty() || !StillOpen(ref)) return true;

  const auto monitor = Require<IProgressMonitor>(progress_.get());
  Check<IProgressMonitor>(
      monitor->Begin(ui::ToLong(FrameWindow()), GetString("LoadingData"), -1, -1, -1));
  if (const auto cancel = progress_.As<ICancelQuery>()) {
    VARIANT_BOOL cancelled = VARIANT_FALSE;  // asked once; a batch is not cancelled file by file
    Check<ICancelQuery>(cancel->IsCancelled(1, &cancelled));
  }
  const ComPtr<::IProgressSink> sink = progress_.As<::IProgressSink>();
  MonitorProgress progress(sink.get());
  int failures = 0;
  int noted = 0;
  for (const std::string& file : selection) {
    session = StillOpen(ref);
    if (!session) break;  // a dialog's page closed the rating
    if (sink) {
      Check<::IProgressSink>(sink->SetText(GetString("LoadingFile") + ": " + FileNameShown(file)));
    }
    if (!FileExists(file)) ReportImportText(GetString("UnableToOpenFile"));
    // 0 nothing added, 1 added, 2 cancelled in the Import Data dialog: only 0 counts.
    ITemplateProcessor* processor = reader ? file_types_.FindProcessor(type) : nullptr;
    const bool failed = reader ? !ReaderImport(session, &progress, page, file, processor, false)
                               : ImportDelimitedInto(*session, page, file, false) == 0;
    if (failed) ++failures;
    // A file imported with values its reader took as invalid was reported too.
    if (!failed && processor && !processor->GetNotes().empty()) ++noted;
  }
  if (failures > 0 || noted > 0) {
    Check<IProgressMonitor>(monitor->End(GetString("Complete")));
  } else if (const auto window = progress_.As<IProgressWindow>()) {
    Check<IProgressWindow>(window->Close());
  }
  UpdateRating(StillOpen(ref));
  return true;
}

}  // namespace tessaron
