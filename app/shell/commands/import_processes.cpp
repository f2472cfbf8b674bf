// The two roads by which a file becomes source data of a page: a reader of the file-type
// table, or the Parser with the Import Data dialog for delimited text; and the dialog's
// third use, channel geometry handed back to a page script.
#include "shell/application_object.h"

#include "base/type_library.h"
#include "common/base_calls.h"
#include "fs/file_read.h"
#include "fs/file_status.h"
#include "session/session.h"
#include "shell/commands/measurement_rows.h"
#include "text/ascii.h"
#include "ui/message_box.h"
#include "ui/toolkit.h"

namespace tessaron {

using namespace base_calls;

namespace {

ErrorRecord ParserError(IParser* parser) {
  ErrorRecord error;
  Check<IParser>(parser->GetError(&error.param1, &error.param2, &error.param3, &error.key));
  return error;
}

bool Read(IParser* parser, const std::string& path) {
  VARIANT_BOOL read = VARIANT_FALSE;
  Check<IParser>(parser->Read(path, &read));
  return read != VARIANT_FALSE;
}

void Parse(IParser* parser) {
  VARIANT_BOOL parsed = VARIANT_FALSE;  // a parse always answers TRUE
  Check<IParser>(parser->Parse(&parsed));
}

// The table of the Parser's columns, with the check that some column has a format. Once the
// table is built the Parser lets go of the file's text and its indexes, which the table no
// longer needs.
ComPtr<ISampleTable> ParsedTable(IParser* parser) {
  ComPtr<IDispatch> table;
  Check<IParser>(parser->GetSampleTable(VARIANT_TRUE, table.put()));
  if (table) Check<IParser>(parser->Free());
  return QueryAs<ISampleTable>(table.get());
}

// "DataImport"/"ParameterChoices"/"TargetParameters": the target whose choices the Import
// Data dialog offers.
void SetImportTarget(ICollection* settings, const std::string& target) {
  const auto choices = Child(Child(settings, "DataImport").get(), "ParameterChoices");
  Put(choices.get(), "TargetParameters", Variant(target));
}

// The start of the file at `path` as a person may read it: its first line, cut to 60 bytes
// (at a character's start), each control character shown as '?'. Empty for an empty file or
// one that cannot be read.
std::string FirstLineOf(const std::string& path) {
  constexpr std::size_t kShown = 60;
  fs::ReadableFile file;
  if (!file.Open(path).ok()) return {};
  char buffer[kShown + 4];
  const std::int64_t read = file.Read(buffer, sizeof buffer);
  std::string line(buffer, read > 0 ? static_cast<std::size_t>(read) : 0);
  line = line.substr(0, line.find_first_of("\r\n"));
  if (line.size() > kShown) {
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line = line.substr(0, cut) + "...";
  }
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return line;
}

// The caption of the file type whose reader is `reader`, else its name.
std::string KindOf(const CFileTypeTable& types, const ITemplateProcessor* reader) {
  for (int i = 0; i < types.GetCount(); ++i) {
    if (types.FindProcessor(types.GetName(i)) == reader) {
      const std::string description = types.GetDescription(i);
      return description.empty() ? types.GetName(i) : description;
    }
  }
  return {};
}

}  // namespace

std::string Application::RefusedFileText(const std::string& path, const std::string& kind,
                                         const ErrorRecord& error) const {
  // A file that is there but could not be opened as the kind chosen holds something else.
  const std::string reason = error.key == "UnableToOpenFile"
                                 ? ErrorText({"FileContentNotOfKind", "", "", "", error.cause})
                                 : ErrorText(error);
  const std::string line = FirstLineOf(path);
  return ErrorText({"FileNotOfChosenKind", path, kind, reason}) + " " +
         ErrorText({line.empty() ? "FileBeginsWithNothing" : "FileBeginsWith", line, "", ""});
}

void Application::ReportImportText(const std::string& text) {
  if (const auto sink = progress_.As<::IProgressSink>()) {
    ComPtr<IErrorReporter> reporter;
    Check<::IProgressSink>(sink->get_ErrorReporter(reporter.put()));
    if (reporter) {
      Check<IErrorReporter>(reporter->Report(text));
      return;
    }
  }
  ui::Dialog().ShowMessageBox(
      {FrameWindow(), text, "", ui::MessageButtons::kOk, ui::MessageIcon::kError});
}

bool Application::ShowImportDialog() {
  const ComPtr<IObjectMap> map = NewObjectMap();
  Check<IObjectMap>(map->Add("Parser", parser_.As<IDispatch>().get()));
  Check<IObjectMap>(map->Add("TemplateManager", template_manager_.As<IDispatch>().get()));
  return ShowHtmlDialog("ImportData.htm", "Import Data", map.get());
}

bool Application::ImportWithProcessor(IProgressSink* sink, const std::string& page,
                                      const std::string& path, const std::string& type,
                                      bool update) {
  return ImportProcessorFile(sink, page, path, file_types_.FindProcessor(type), update);
}

bool Application::ImportProcessorFile(IProgressSink* sink, const std::string& page,
                                      const std::string& path, ITemplateProcessor* reader,
                                      bool update) {
  return ReaderImport(GetActiveSession(), sink, page, path, reader, update);
}

bool Application::ReaderImport(CSession* session, IProgressSink* sink, const std::string& page,
                               const std::string& path, ITemplateProcessor* reader, bool update) {
  if (!reader) return false;
  // A file that exists and is refused says what was expected and what it holds.
  const auto report = [&](const ErrorRecord& error) {
    ReportImportText(fs::IsRegularFile(path)
                         ? RefusedFileText(path, KindOf(file_types_, reader), error)
                         : ErrorText(error));
  };
  if (!reader->Open(path, sink)) {
    report(reader->GetError());
    return false;
  }
  if (!session) return false;
  if (!session->ImportFromProcessor(page, reader, sink, &file_types_)) {
    const ErrorRecord error = session->GetError();
    // The reader read the file but found no table in it: the file's content is refused.
    if (error.key == "NoValidDataFound" || error.key == "InvalidDataOnLine") {
      report(error);
    } else {
      ReportImportText(ErrorText(error));
    }
    return false;
  }
  // The data came in; the values the reader took as invalid are named with them.
  for (const ErrorRecord& note : reader->GetNotes()) ReportImportText(ErrorText(note));
  if (update) UpdateRating(session);
  return true;
}

int Application::ImportDelimitedFile(IProgressSink* /*sink*/, const std::string& page,
                                     const std::string& path,
                                     const std::string& /*template_name*/) {
  CSession* session = GetActiveSession();
  if (!session) {
    ShowMessage(kError, "Error", "FileMustBeOpen");
    return 0;
  }
  return ImportDelimitedInto(*session, page, path, true);
}

int Application::ImportDelimitedInto(CSession& session, const std::string& page,
                                     const std::string& path, bool update) {
  const SessionRef ref = sessions_.RefOf(&session);
  const ComPtr<IParser> parser = Require<IParser>(parser_.get());
  SetImportTarget(Require<ICollection>(settings_.get()).get(), page);
  // Only a Stage-Area table is ordered by stage; every other keeps the file's order, which
  // the matching of measurements needs.
  Check<IParser>(
      parser->put_SortByParameter(text::EqualsIgnoreCase(page, "Stage-Area") ? "Stage" : ""));
  if (!Read(parser.get(), path)) {
    // A file that is there but is no text (zero bytes in it) says so, and how it begins.
    const ErrorRecord error = ParserError(parser.get());
    ReportImportText(error.key == "UnableToReadFile" && fs::IsRegularFile(path)
                         ? RefusedFileText(path, GetString("DelimitedText"), error)
                         : ErrorText(error));
    return 0;
  }
  Parse(parser.get());
  if (!ShowImportDialog()) return 2;
  CSession* open = StillOpen(ref);
  if (!open) return 0;  // the dialog's page closed the rating: nothing to add to
  const ComPtr<ISampleTable> table = ParsedTable(parser.get());
  if (!table) {
    ReportImportText(ErrorText(ParserError(parser.get())));
    return 0;
  }
  if (text::EqualsIgnoreCase(page, "InstantaneousQ")) {
    return AddMeasurementRows(*open, page, path, table.get(), update);
  }
  const bool has_rows = RowCount(table.get()) > 0;
  if (!open->AddSourceData(page, path, table.get(), nullptr)) {
    // A table with rows is refused for a reason the session gives (a file loaded already);
    // one without rows is refused without one.
    ReportImportText(has_rows ? ErrorText(open->GetError()) : GetString("UnableToOpenFile"));
    return 0;
  }
  if (update) UpdateRating(open);
  return 1;
}

int Application::AddMeasurementRows(CSession& session, const std::string& page,
                                    const std::string& path, ISampleTable* table, bool update) {
  AddDefaultDuration(table);
  const std::vector<ComPtr<ISampleTable>> rows = SplitIntoRows(table);
  if (rows.empty()) {
    ReportImportText(GetString("UnableToOpenFile"));
    return 0;
  }
  bool added = false;
  // A table of one row is refused only with the session's error: its data loaded already
  // (the same text for every row of the file), or no source name left.
  const std::vector<bool> row_added = session.AddSourceTables(page, path, rows);
  const std::string refused = ErrorText(session.GetError());
  for (const bool row : row_added) {
    if (row) {
      added = true;
    } else {
      ReportImportText(refused);
    }
  }
  if (!added) return 0;
  if (update) UpdateRating(&session);
  return 1;
}

bool Application::ApplyParsedData(const std::string& page, IParser* parser) {
  CSession* session = GetActiveSession();
  if (!session || !parser) return false;
  const ComPtr<ISampleTable> table = ParsedTable(parser);
  if (!table) {
    const ErrorRecord error = ParserError(parser);
    if (progress_) {
      ReportImportText(ErrorText(error));
    } else {
      ShowMessage(kError, "Error", error.key, error.param1, error.param2, error.param3);
    }
    return false;
  }
  std::string file;
  Check<IParser>(parser->get_FilePath(&file));
  const bool added = session->AddSourceData(page, file, table.get(), nullptr);
  UpdateRating(session);
  return added;
}

HRESULT Application::ImportSectionData(IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return ComBoundary(IApplication::kIid, kSource, [&] {
    std::string path;
    Check<IFileSelector>(Require<IFileSelector>(file_selector_.get())
                             ->SelectOpenFile("Select file", "All Files (*.*)|*.*||", "", &path));
    if (path.empty()) return S_OK;
    const ComPtr<IParser> parser = Require<IParser>(parser_.get());
    SetImportTarget(Require<ICollection>(settings_.get()).get(), "Geometry");
    Check<IParser>(parser->put_SortByParameter(""));
    if (!Read(parser.get(), path)) {
      // Otherwise the dialog would show, and the table hold, the file read before.
      const ErrorRecord error = ParserError(parser.get());
      ShowMessage(kError, "Error", error.key, error.param1, error.param2, error.param3);
      return S_OK;
    }
    Parse(parser.get());
    if (!ShowImportDialog()) return S_OK;
    const ComPtr<ISampleTable> table = ParsedTable(parser.get());
    if (!table) {
      const ErrorRecord error = ParserError(parser.get());
      ShowMessage(kError, "Error", error.key, error.param1, error.param2, error.param3);
      return S_OK;
    }
    *out = table.As<IDispatch>().detach();
    return S_OK;
  });
}

}  // namespace tessaron
