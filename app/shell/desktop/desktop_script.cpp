/*
 * Drives the desktop from a script, standing between the program and the GTK desktop as its
 * toolkit. Start sets a watch on the descriptor that calls ReadScript, which gathers bytes into
 * unread_. Each Step, posted to the event loop, takes one line, runs it through RunLine and posts
 * the next step, so pages paint and the user can act between lines. The dialog overrides first
 * take an answer queued by "answer" lines and otherwise show the real dialog; every outcome is
 * written to the transcript. RunHtmlDialog posts a step before the dialog's own loop starts, so
 * the next lines act on that dialog.
 */
#include "shell/application_object.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/commander.h"
#include "base/type_library.h"
#include "com/error_info.h"
#include "com/runtime.h"
#include "shell/desktop/desktop_script.h"
#include "shell/script/script_command.h"
#include "text/quoted.h"

namespace tessaron {
namespace {

using text::Quoted;

// A keyword matches only unquoted, so a quoted "command" is a value and not an action.
bool IsWord(const ScriptWord& word, const char* text) { return !word.quoted && word.text == text; }

// The page's file and its focused element: tag, place among the document's elements (so
// that two alike differ) and id or text.
constexpr char kFocusedElement[] = R"(
  const page = location.pathname.split("/").pop();
  const e = document.activeElement;
  if (!e || e === document.body || e === document.documentElement) return page;
  const text = (e.id || e.textContent || e.value || "").trim().replace(/\s+/g, " ");
  const place = [...document.querySelectorAll("*")].indexOf(e);
  return [page, e.tagName.toLowerCase(), place, text.slice(0, 40)].join(" ").trim();)";

}  // namespace

// Each wrapper base gets the desktop's matching part, so calls not overridden here go straight to
// the desktop.
DesktopScript::DesktopScript(const ui::gtk::DesktopModule& module, ui::gtk::Desktop& desktop,
                             int script, std::ostream& transcript)
    : ui::ToolkitWrapper(desktop),
      ui::PageHostsWrapper(desktop.pages()),
      ui::DialogsWrapper(desktop.dialogs()),
      ui::TreeViewsWrapper(desktop.tree_views()),
      module_(module),
      desktop_(desktop),
      script_(script),
      transcript_(transcript) {}

// The watch holds its own copy of alive_, so once this is gone it sees false and never calls
// ReadScript on a destroyed object.
DesktopScript::~DesktopScript() { *alive_ = false; }

void DesktopScript::Start(Application& app) {
  app_ = &app;
  desktop_.WatchInput(script_, [this, alive = alive_] { return *alive && ReadScript(); });
  // The first step is queued even before any input; finding no whole line, it sets awaiting_ and
  // waits for ReadScript.
  PostStep();
}

bool DesktopScript::ReadScript() {
  char buffer[4096];
  // The watch calls this when the descriptor has input, so one read takes up to 4096 bytes of it;
  // the rest comes on a later call.
  const ssize_t n = ::read(script_, buffer, sizeof buffer);
  if (n > 0) {
    unread_.append(buffer, static_cast<std::size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    ended_ = true;
  }
  // Only a step that found nothing is restarted; a step already queued takes the new line itself.
  if (awaiting_ && (ended_ || unread_.find('\n') != std::string::npos)) {
    awaiting_ = false;
    PostStep();
  }
  return !ended_;
}

bool DesktopScript::NextLine(std::string* line) {
  const auto end = unread_.find('\n');
  // Nothing to take while no newline has come and the script is still open, or when nothing is
  // left at all.
  if (end == std::string::npos && (!ended_ || unread_.empty())) return false;
  const std::size_t taken = end == std::string::npos ? unread_.size() : end + 1;
  // min drops the newline: for "a\nb", end is 1 and taken is 2, giving "a" and leaving "b". Once
  // ended, end is npos and taken is 1, so min gives 1 and the last line is "b".
  line->assign(unread_, 0, std::min(taken, end));
  unread_.erase(0, taken);
  return true;
}

void DesktopScript::PostStep() {
  // One next line at a time, whether it runs after a line or inside the dialog it opened.
  if (step_pending_) return;
  step_pending_ = true;
  // Posted rather than called, so the loop runs between lines, and a step posted from inside a
  // dialog runs in that dialog's loop.
  loop().Post([this] { Step(); });
}

// std::endl flushes, so a reader of the transcript sees each line at once.
void DesktopScript::Write(const std::string& line) { transcript_ << line << std::endl; }

void DesktopScript::Step() {
  // Cleared first, so a PostStep made while RunLine runs (as RunHtmlDialog makes one) can queue
  // the next step.
  step_pending_ = false;
  std::string line;
  while (NextLine(&line)) {
    // Blank and comment lines are counted too, so an error names the line as it stands in the
    // script.
    ++line_number_;
    std::string error;
    const auto words = SplitScriptWords(line, &error);
    // Blank lines and those whose first word starts with '#' are skipped within this step, without
    // a round through the loop.
    if (words && (words->empty() || words->front().text.rfind('#', 0) == 0)) continue;
    // A split or run error is written, and the script goes on with its next line.
    if (!words || !RunLine(*words, &error)) {
      Write("script error at line " + std::to_string(line_number_) + ": " + error);
    }
    PostStep();
    return;
  }
  // The line to come steps on once it is read.
  if (!ended_) {
    awaiting_ = true;
    return;
  }
  // Written once, when the script has ended with no line left; the program keeps running until its
  // frame is closed.
  Write("end of script");
}

bool DesktopScript::RunLine(const std::vector<ScriptWord>& words, std::string* error) {
  const ScriptWord& action = words.front();
  if (IsWord(action, "command")) {
    // The command's output lines go to the transcript.
    return RunScriptCommand(
        app_->GetCommander().get(), words, [this](const std::string& l) { Write(l); }, error);
  }
  if (IsWord(action, "answer")) return answers_.Add(words, error);
  // The js form needs exactly three words: the action, an unquoted "js" and the script.
  if ((IsWord(action, "page") || IsWord(action, "dialog")) && words.size() == 3 &&
      IsWord(words[1], "js")) {
    const bool dialog = IsWord(action, "dialog");
    // "dialog js" acts on the running dialog's page and "page js" on the host ShowPage saw last;
    // the lead becomes "page js" or "dialog js".
    RunJs(dialog ? desktop_.RunningDialog() : last_page_host_, action.text + " js", words[2].text);
    return true;
  }
  if (IsWord(action, "focus") && words.size() == 1) {
    Write("focus -> " + FocusText());
    return true;
  }
  *error = "unknown action " + Quoted(action.text);
  return false;
}

void DesktopScript::RunJs(ui::WindowHandle host, const std::string& lead,
                          const std::string& script) {
  ui::gtk::WebPage* page = desktop_.PageOf(host);
  // A host without a page (kNone before any page was shown) gives "no page".
  if (!page) {
    Write(lead + " " + Quoted(script) + " -> no page");
    return;
  }
  // Once the page has loaded: the script acts on what the user would see.
  const std::string result = module_.run_page_script(*page, script, 60000);
  Write(lead + " " + Quoted(script) + " -> " + result);
}

std::string DesktopScript::FocusText() {
  // Tab in a page moves the focus once the page's process has answered, and past its last
  // control the window's next widget takes it, whose page answers in turn: the round trip of
  // a script into the focused page lets those come first. The answer stands once the focus
  // stays where it was across one.
  std::string said;
  // At most ten rounds. Each round handles pending events, reads the focus and describes it, which
  // may itself wait on a page script. The loop stops when the focus is unchanged after the
  // description; after ten rounds the last description stands.
  for (int round = 0; round < 10; ++round) {
    loop().ProcessPending();
    const ui::WindowHandle focus = desktop_.windows().Focus();
    said = Describe(focus);
    if (desktop_.windows().Focus() == focus) break;
  }
  return said;
}

std::string DesktopScript::Describe(ui::WindowHandle w) {
  if (w == ui::WindowHandle::kNone) return "none";
  // A page is tried first, then a tab strip with tabs, then a tree with top-level items; anything
  // else is described by its window text.
  if (ui::gtk::WebPage* page = desktop_.PageOf(w)) {
    return "page " + module_.run_page_script(*page, kFocusedElement, 60000);
  }
  const ui::TabStrips& tabs = desktop_.tab_strips();
  if (tabs.TabCount(w) > 0) return "tabs " + Quoted(tabs.TabText(w, tabs.SelectedTab(w)));
  const ui::TreeViews& trees = desktop_.tree_views();
  // An empty tree view has no top-level items, so it falls through to "window".
  if (!trees.ItemChildren(w, ui::TreeItem::kNone).empty()) {
    return "tree " + Quoted(trees.Item(w, trees.SelectedItem(w)).text);
  }
  return "window " + Quoted(desktop_.windows().Text(w));
}

void DesktopScript::ShowPage(ui::WindowHandle host, const std::string& url,
                             std::shared_ptr<ui::ScriptObjects> objects) {
  // Recorded so that "page js" acts on the page shown most recently.
  last_page_host_ = host;
  PageHostsWrapper::ShowPage(host, url, std::move(objects));
}

bool DesktopScript::RunHtmlDialog(ui::WindowHandle owner, const std::string& caption,
                                  const std::string& url,
                                  std::shared_ptr<ui::ScriptObjects> objects) {
  Write("dialog " + Quoted(caption) + " " + url);
  PostStep();  // the next lines act on the dialog
  const bool accepted = PageHostsWrapper::RunHtmlDialog(owner, caption, url, std::move(objects));
  Write(accepted ? "  -> accepted" : "  -> cancelled");
  return accepted;
}

void DesktopScript::EditLabel(ui::WindowHandle tree, ui::TreeItem item) {
  TreeViewsWrapper::EditLabel(tree, item);
  // The answer is taken only after the real editor has opened; a queued answer without text stands
  // for cancel.
  std::optional<ScriptAnswers::Text> answer = answers_.NextLabel();
  const std::string line = "label " + Quoted(desktop_.tree_views().Item(tree, item).text) + " ->";
  if (!answer) {
    Write(line + " (the user's)");
    return;
  }
  // Posted so the answer comes after the command that opened the editor has returned; false from
  // the desktop means no editor was open.
  loop().Post([this, tree, line, text = std::move(answer->text)] {
    const bool answered = desktop_.UserEndLabelEdit(tree, text ? &*text : nullptr);
    Write(line + (!answered ? " unanswered: no editor open"
                  : text    ? " " + Quoted(*text)
                            : " cancelled"));
  });
}

int DesktopScript::DoMessageBox(const ui::MessageBoxRequest& request) {
  const std::optional<int> given = answers_.NextBox();
  // A queued answer replaces the box entirely. Any result other than yes or no is written as "ok".
  const int answer = given ? *given : DialogsWrapper::DoMessageBox(request);
  Write("box " + Quoted(request.caption) + " " + Quoted(request.text) + " -> " +
        (answer == ui::kIdYes  ? "yes"
         : answer == ui::kIdNo ? "no"
                               : "ok"));
  return answer;
}

std::optional<std::vector<std::string>> DesktopScript::DoForm(const ui::FormRequest& request) {
  std::optional<ScriptAnswers::Form> given = answers_.NextForm();
  std::optional<std::vector<std::string>> answer =
      given ? std::move(given->texts) : DialogsWrapper::DoForm(request);
  std::string line = "form " + Quoted(request.caption) + " ->";
  if (!answer) line += " cancelled";
  for (const std::string& t : answer ? *answer : std::vector<std::string>{})
    line += " " + Quoted(t);
  Write(line);
  return answer;
}

int DesktopScript::DoMenu(const ui::MenuRequest& request) {
  int chosen = -1;
  if (const std::optional<ScriptAnswers::Text> given = answers_.NextMenu()) {
    if (given->text) {
      // The answer must equal an item exactly: with items {"Copy", "Delete"}, "Delete" gives 1. No
      // match, or a queued cancel, leaves -1 (dismissed), and no menu is shown.
      const auto it = std::find(request.items.begin(), request.items.end(), *given->text);
      if (it != request.items.end()) chosen = static_cast<int>(it - request.items.begin());
    }
  } else {
    std::string line = "menu";
    // Without an answer, the items are written before the real menu, so the transcript shows what
    // was offered.
    for (const std::string& item : request.items) line += " " + Quoted(item);
    Write(line + " -> (the user's)");
    chosen = DialogsWrapper::DoMenu(request);
  }
  Write("menu -> " + (chosen < 0 ? std::string("dismissed") : Quoted(request.items[chosen])));
  return chosen;
}

std::optional<ui::FileChoice> DesktopScript::DoFileChooser(const ui::FileChooserRequest& request) {
  std::optional<ui::FileChoice> choice;
  if (const std::optional<ScriptAnswers::Chooser> given = answers_.NextChooser()) {
    if (given->paths) {
      choice =
          ui::FileChoice{*given->paths, given->filter > 0 ? given->filter : request.filter_index};
    }
  } else {
    choice = DialogsWrapper::DoFileChooser(request);
  }
  std::string line = "chooser " + Quoted(request.title) + " ->";
  if (!choice) line += " cancelled";
  for (const std::string& p : choice ? choice->paths : std::vector<std::string>{}) {
    line += " " + Quoted(p);
  }
  Write(line);
  return choice;
}

}  // namespace tessaron
