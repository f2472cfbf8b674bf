// The commands on the sources of a page of the active rating: delete one or all, rename, edit
// the notes and the details, use, group, transform and screen, and the dialog of the Analysis
// page's data. `page` is a page name (ASCII case ignored), `index` a source index read as an
// integer; a negative index, a page or source the rating lacks end a command without effect.
// The deletions ask first; the text inputs write back the text their dialog holds at the end,
// accepted or not; grouping, the Analysis data, transforming and screening save also after
// Cancel; the others save what they changed. Each answers false when it ended without effect.
//
// Whatever a command shows modally may close the rating: it keeps the rating's SessionRef
// across the dialog and does its follow-ups only while the rating is still open.
#pragma once

#include <optional>
#include <string>

#include "session/session_list.h"
#include "shell/commands/command_host.h"
#include "tessaronlib/analysis_data.h"

namespace tessaron {

class SourceCommands {
 public:
  explicit SourceCommands(CommandHost& host) : host_(host) {}

  bool Delete(const std::string& page, const std::string& index);
  bool DeleteAll(const std::string& page);
  bool Rename(const std::string& page, const std::string& index);
  bool EditNotes(const std::string& page, const std::string& index);
  bool EditDetails(const std::string& page, const std::string& index);
  bool Use(const std::string& page, const std::string& index);
  // `page` "" for the page the rating's window shows.
  bool Group(const std::string& page);
  bool ShowRawAnalysisData();
  bool Transform(const std::string& page, const std::string& index, const std::string& column);
  bool Screen(const std::string& page, const std::string& index, const std::string& column);

 private:
  // The source a command names: the active rating with its SessionRef, the page and the
  // index.
  struct Target {
    CSession* session = nullptr;
    SessionRef ref;
    ComPtr<IAnalysisData> page;
    LONG index = -1;
  };
  // The target of `page` and `index`; nullopt without an active rating, with a negative index
  // or, when `needs_page`, without that page.
  std::optional<Target> Find(const std::string& page, const std::string& index,
                             bool needs_page = true) const;
  // The session still open after a dialog; null once it was closed.
  CSession* StillOpen(const Target& target) const { return host_.Sessions().Find(target.ref); }
  // Transform and Screen with their two dialog pages.
  bool ShowColumnDialog(const std::string& page, const std::string& index,
                        const std::string& column, const char* date_page, const char* value_page);

  CommandHost& host_;
};

}  // namespace tessaron
