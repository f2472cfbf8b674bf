// The headless toolkit's boxes, forms, file choosers, pages, HTML dialogs, progress windows
// and documents opened, answered by the responder.
#include <string_view>

#include "headless_window.h"

namespace ui {
namespace {

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The text after the last '/', or all of it when there is none: "dir/a.csv" gives "a.csv".
std::string FileNameOf(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// Without a responder, or with an answer the buttons do not offer, the box is reported and reads
// as No for yes/no and OK otherwise; a yes/no box answered kIdOk returns kIdNo.
int Headless::DoMessageBox(const MessageBoxRequest& request) {
  const bool yes_no = request.buttons == MessageButtons::kYesNo;
  const std::string what = "message box " + Quoted(request.caption) + ": " + Quoted(request.text);
  if (!responder_.message_box) {
    Unanswered(what);
    return yes_no ? kIdNo : kIdOk;
  }
  const int answer = responder_.message_box(request);
  if (yes_no ? (answer == kIdYes || answer == kIdNo) : answer == kIdOk) return answer;
  Unanswered(what + " answered " + std::to_string(answer) + ", which it does not offer");
  return yes_no ? kIdNo : kIdOk;
}

// A nullopt answer passes through as a cancel without a report; otherwise there must be one text
// per field, and a mismatch is reported and read as a cancel.
std::optional<std::vector<std::string>> Headless::DoForm(const FormRequest& request) {
  const std::string what = "form " + Quoted(request.caption);
  if (!responder_.form) {
    Unanswered(what);
    return std::nullopt;
  }
  auto answer = responder_.form(request);
  if (answer && answer->size() != request.fields.size()) {
    Unanswered(what + " answered " + std::to_string(answer->size()) + " texts for " +
               std::to_string(request.fields.size()) + " fields");
    return std::nullopt;
  }
  return answer;
}

bool Headless::OpenDocument(const std::string& path) {
  // Recorded before asking, so documents_ lists unanswered requests too.
  documents_.push_back(path);
  if (!responder_.open_document) {
    Unanswered("open document " + Quoted(path));
    return false;
  }
  return responder_.open_document(path);
}

int Headless::DoMenu(const MenuRequest& request) {
  if (responder_.menu) return responder_.menu(request);
  Unanswered("a menu");
  return -1;
}

std::optional<FileChoice> Headless::DoFileChooser(const FileChooserRequest& request) {
  const std::string what = "file chooser " + Quoted(request.title);
  if (!responder_.file_chooser) {
    Unanswered(what);
    return std::nullopt;
  }
  auto answer = responder_.file_chooser(request);
  // A nullopt answer is a cancel and is not reported.
  if (!answer) return std::nullopt;
  // 0 keeps the filter the request started with.
  if (answer->filter_index == 0) answer->filter_index = request.filter_index;
  const int filters = static_cast<int>(request.filters.size());
  // Checks, in this order: at least one path, only one unless several may be opened, a 1-based
  // filter index within the list when there is one; then each path must be absolute and, outside
  // save mode, shown by the chosen filter. Only the first fault is reported, so index 4 with three
  // filters gives "filter 4 of 3".
  std::string wrong;
  if (answer->paths.empty()) {
    wrong = "no file";
  } else if (request.mode != ChooserMode::kOpenSeveral && answer->paths.size() != 1) {
    wrong = std::to_string(answer->paths.size()) + " files where one is chosen";
  } else if (filters > 0 && (answer->filter_index < 1 || answer->filter_index > filters)) {
    wrong = "filter " + std::to_string(answer->filter_index) + " of " + std::to_string(filters);
  }
  for (const std::string& path : answer->paths) {
    if (!wrong.empty()) break;
    // The loop runs only after the index checks passed, so filters[filter_index - 1] stays within
    // the list.
    if (path.empty() || path.front() != '/') {
      wrong = "the path " + Quoted(path) + ", which is not absolute";
    } else if (request.mode != ChooserMode::kSave && filters > 0 &&
               !request.filters[answer->filter_index - 1].Matches(FileNameOf(path))) {
      // An open chooser lists only the files its filter matches.
      wrong = Quoted(path) + ", which the chosen filter does not show";
    }
  }
  if (!wrong.empty()) {
    Unanswered(what + " answered " + wrong);
    return std::nullopt;
  }
  return answer;
}

// ---- PageHosts ----

void Headless::ShowPage(WindowHandle host, const std::string& url,
                        std::shared_ptr<ScriptObjects> objects) {
  // An unknown host is ignored and nothing is logged.
  Window* win = Find(host);
  if (!win) return;
  win->page_url = url;
  // Each navigation is logged with objects_handed false; ObjectsHanded adds the later entry.
  page_log_.push_back({host, url, false, {}});
  // The previous page's objects are let go after the window is done with.
  std::shared_ptr<ScriptObjects> previous = std::exchange(win->page_objects, std::move(objects));
}

void Headless::ObjectsHanded(WindowHandle host) {
  const Window* win = Find(host);
  if (!win) return;
  // The entry lists each object's name with the address Find returns for it, so a test can compare
  // identities; a null result logs nullptr.
  PageLogEntry entry{host, win->page_url, true, {}};
  if (win->page_objects) {
    // A reference of its own keeps the objects alive while their methods run.
    const std::shared_ptr<ScriptObjects> objects = win->page_objects;
    for (std::string& name : objects->Names()) {
      const void* identity = objects->Find(name).get();
      entry.objects.emplace_back(std::move(name), identity);
    }
  }
  page_log_.push_back(std::move(entry));
}

bool Headless::OfferKey(WindowHandle host, const KeyEvent& event) {
  Window* win = Find(host);
  if (!win) return false;
  // Every offered key is recorded, consumed or not; with no handler the key is not consumed.
  win->offered_keys.push_back(event);
  if (!page_keys_) return false;
  const auto handler = page_keys_;
  return handler(host, event);
}

std::vector<KeyEvent> Headless::KeysOffered(WindowHandle host) const {
  const Window* win = Find(host);
  return win ? win->offered_keys : std::vector<KeyEvent>{};
}

bool Headless::RunHtmlDialog(WindowHandle owner, const std::string& caption, const std::string& url,
                             std::shared_ptr<ScriptObjects> objects) {
  // MayCreate lets the kHtmlDialog role through even while a failure predicate is set.
  auto* made = static_cast<Window*>(
      Add({WindowKind::kTopLevel, owner, caption, {0, 0, 0, 0}, true}, nullptr, Role::kHtmlDialog));
  const WindowHandle dialog = made->self;
  made->page_url = url;
  made->page_objects = objects;
  bool answer = false;
  // Without a responder the dialog is reported and answers false.
  if (responder_.html_dialog) {
    const HtmlDialogRequest request{OwnerOf(dialog), dialog, caption, url};
    PageScript script(url, objects);
    const auto respond = responder_.html_dialog;  // the script may change the responder
    answer = respond(request, script);
  } else {
    Unanswered("HTML dialog " + Quoted(caption) + " at " + url);
  }
  DestroyWindow(dialog);  // unless what the script did destroyed it already
  return answer;
}

PageScript Headless::Page(WindowHandle host) const {
  const Window* win = Find(host);
  // An empty PageScript when the host is unknown or never showed a page.
  if (!win || win->page_url.empty()) return {};
  return PageScript(win->page_url, win->page_objects);
}

// ---- ProgressWindows ----

WindowHandle Headless::OpenProgress(WindowHandle owner, std::string_view title) {
  // A visible top-level window of 360 by 240 whose text is the title.
  return Add({WindowKind::kTopLevel, owner, std::string(title), {0, 0, 360, 240}, true}, nullptr,
             Role::kProgress)
      ->self;
}

// These setters ignore handles that are not progress windows and store values as given.
void Headless::SetStep(WindowHandle w, std::string_view text) {
  if (Window* win = Find(w, Role::kProgress)) win->progress.step = text;
}

void Headless::SetStatus(WindowHandle w, std::string_view text) {
  if (Window* win = Find(w, Role::kProgress)) win->progress.status = text;
}

void Headless::SetProgress(WindowHandle w, long done, long total) {
  if (Window* win = Find(w, Role::kProgress)) {
    win->progress.done = done;
    win->progress.total = total;
  }
}

void Headless::AddReport(WindowHandle w, std::string_view text) {
  if (Window* win = Find(w, Role::kProgress)) win->progress.reports.emplace_back(text);
}

void Headless::SetFinalText(WindowHandle w, std::string_view text) {
  if (Window* win = Find(w, Role::kProgress)) win->progress.final_text = text;
}

bool Headless::CancelRequested(WindowHandle w) const {
  const Window* win = Find(w, Role::kProgress);
  // Only a delivered UserCancelProgress sets the flag; nothing here clears it.
  return win && win->progress.cancel_requested;
}

bool Headless::IsProgressWindow(WindowHandle w) const { return Find(w, Role::kProgress); }

ProgressState Headless::ProgressOf(WindowHandle w) const {
  const Window* win = Find(w, Role::kProgress);
  return win ? win->progress : ProgressState{};
}

void Headless::UserCancelProgress(WindowHandle w) {
  // Only the flag is set; the window stays open until closed.
  Queue([this, w] {
    if (Window* win = Find(w, Role::kProgress)) win->progress.cancel_requested = true;
  });
}

}  // namespace ui
