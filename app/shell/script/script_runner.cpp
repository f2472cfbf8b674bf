/*
 * Drives a headless run from a script. Start posts a first Step on the headless event loop; each
 * Step reads one line, runs it, writes any new top-level windows and posts the next Step, so the
 * program's queued work runs between lines. "answer" lines and "dialog" blocks fill answers_ and
 * dialog_answers_. The responder lambdas installed in the constructor use up those answers when
 * the program opens a box, chooser, menu, form or HTML dialog, and fall back to a default that the
 * transcript marks. Page actions go to an object named earlier with "as", else to the last page
 * shown.
 */
#include "shell/application_object.h"

#include <algorithm>

#include "base/collection.h"
#include "base/commander.h"
#include "base/type_library.h"
#include "com/error_info.h"
#include "com/runtime.h"
#include "shell/script/script_command.h"
#include "shell/script/script_runner.h"
#include "text/ascii.h"
#include "text/quoted.h"
#include "ui/script_call.h"

namespace tessaron {
namespace {

using text::Quoted;

// Any id other than yes or no is written as "ok".
std::string AnswerName(int answer) {
  switch (answer) {
    case ui::kIdYes:
      return "yes";
    case ui::kIdNo:
      return "no";
    default:
      return "ok";
  }
}

// Every state other than hidden or maximized is written as "normal".
std::string ShowStateName(ui::ShowState state) {
  switch (state) {
    case ui::ShowState::kHidden:
      return "hidden";
    case ui::ShowState::kMaximized:
      return "maximized";
    default:
      return "normal";
  }
}

// Each text follows a blank, so a non-empty result starts with a space and fits straight after a
// prefix; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& texts) {
  std::string line;
  for (const std::string& t : texts) line += " " + Quoted(t);
  return line;
}

// A quoted word never matches a keyword, so "get" written in quotes stays a text and is not an
// action.
bool IsWord(const ScriptWord& word, const char* text) { return !word.quoted && word.text == text; }

// ReadDialog uses this to let only call, get and put lines into a dialog block.
bool IsPageAction(const std::vector<ScriptWord>& words) {
  return !words.empty() &&
         (IsWord(words[0], "call") || IsWord(words[0], "get") || IsWord(words[0], "put"));
}

}  // namespace

// headless_ comes from the OwnedHeadless base, which is listed first, so it is built before the
// wrappers that receive it here.
ScriptRunner::ScriptRunner(std::istream& script, std::ostream& transcript)
    : ui::ToolkitWrapper(headless_),
      ui::PageHostsWrapper(headless_),
      ui::TreeViewsWrapper(headless_),
      script_(script),
      transcript_(transcript) {
  SetUpResponder();
  // A request the responder has no handler for is written as "unanswered" followed by what the
  // toolkit names.
  headless_.SetUnansweredHandler([this](const std::string& what) { Write("unanswered " + what); });
}

ScriptRunner::~ScriptRunner() = default;

// app_ is set at once because the responders and Step use it; the posted work runs only once the
// loop starts, after the program's start-up.
void ScriptRunner::Start(Application& app) {
  app_ = &app;
  headless_.Post([this] {
    const ui::WindowHandle frame = app_->FrameWindow();
    Write("frame " + Quoted(headless_.Text(frame)) + " " +
          ShowStateName(headless_.ShowStateOf(frame)));
    const auto windows = headless_.AllWindows();
    // Windows that exist at start-up count as seen, so WriteNewWindows reports only windows opened
    // by the script's lines. This relies on handle values growing with each new window.
    if (!windows.empty()) last_window_ = static_cast<std::int32_t>(windows.back());
    // Only the first Step runs inside this posted task; each later Step is posted by the one
    // before it.
    Step();
  });
}

// The base call opens the editor; if the toolkit did not start editing this item, there is nothing
// to answer. With no queued answer the edit is cancelled with "(default)"; an answer without text
// cancels it with no note; otherwise the edit ends with that text.
void ScriptRunner::EditLabel(ui::WindowHandle tree, ui::TreeItem item) {
  TreeViewsWrapper::EditLabel(tree, item);
  if (headless_.LabelEditItem(tree) != item) return;
  const std::string line = "label " + Quoted(headless_.Item(tree, item).text) + " ->";
  const std::optional<ScriptAnswers::Text> answer = answers_.NextLabel();
  const bool cancelled = !answer || !answer->text;
  Write(line + (!answer     ? " cancelled (default)"
                : cancelled ? " cancelled"
                            : " " + Quoted(*answer->text)));
  headless_.UserEndLabelEdit(tree, cancelled ? std::string() : *answer->text, cancelled);
}

// Each line is flushed, so the transcript is complete up to the last line even if the run stops
// early.
void ScriptRunner::Write(const std::string& line) { transcript_ << line << '\n' << std::flush; }

void ScriptRunner::SetUpResponder() {
  ui::Responder& r = headless_.responder();
  // The fallback is No for a yes/no box and OK for any other box. A queued answer must be one the
  // box offers: for a yes/no box any id but OK is taken, for an OK box only OK. For example,
  // "answer box yes" at an OK box gives OK with "(default: the box has no yes)". Either way the
  // answer is used up.
  r.message_box = [this](const ui::MessageBoxRequest& box) {
    const bool yes_no = box.buttons == ui::MessageButtons::kYesNo;
    const int fallback = yes_no ? ui::kIdNo : ui::kIdOk;
    std::string note = " (default)";
    int answer = fallback;
    if (const std::optional<int> given = answers_.NextBox()) {
      answer = *given;
      const bool offered = yes_no ? answer != ui::kIdOk : answer == ui::kIdOk;
      note = offered ? "" : " (default: the box has no " + AnswerName(answer) + ")";
      if (!offered) answer = fallback;
    }
    // Icons other than error and warning are written as "none".
    const char* icon = box.icon == ui::MessageIcon::kError     ? "error"
                       : box.icon == ui::MessageIcon::kWarning ? "warning"
                                                               : "none";
    Write("box " + Quoted(box.caption) + " " + Quoted(box.text) + " " + (yes_no ? "yes/no" : "ok") +
          " " + icon + " -> " + AnswerName(answer) + note);
    return answer;
  };
  // There are three outcomes. With no queued answer the chooser is cancelled with "(default)". An
  // answer without paths cancels it. Otherwise the paths are returned, and the filter number is
  // written only when it is above zero.
  r.file_chooser = [this](const ui::FileChooserRequest& request) -> std::optional<ui::FileChoice> {
    const char* mode = request.mode == ui::ChooserMode::kSave          ? "save"
                       : request.mode == ui::ChooserMode::kOpenSeveral ? "open several"
                                                                       : "open";
    const std::string line = std::string("chooser ") + mode + " " + Quoted(request.title) + " ->";
    const std::optional<ScriptAnswers::Chooser> answer = answers_.NextChooser();
    if (!answer) {
      Write(line + " cancelled (default)");
      return std::nullopt;
    }
    if (!answer->paths) {
      Write(line + " cancelled");
      return std::nullopt;
    }
    Write(line + (answer->filter > 0 ? " filter " + std::to_string(answer->filter) : "") +
          Joined(*answer->paths));
    return ui::FileChoice{*answer->paths, answer->filter};
  };
  // Returns the index of the first item whose text equals the answer, or -1. For items
  // {"Open","Close"} and the answer "Close" this gives 1. An answer naming no item is written as
  // "(no such item)"; an answer without text dismisses the menu with no note.
  r.menu = [this](const ui::MenuRequest& request) {
    std::string line = "menu";
    for (const std::string& item : request.items) line += " " + Quoted(item);
    const std::optional<ScriptAnswers::Text> answer = answers_.NextMenu();
    const auto chosen = answer && answer->text
                            ? std::find(request.items.begin(), request.items.end(), *answer->text)
                            : request.items.end();
    if (chosen == request.items.end()) {
      Write(line + " -> dismissed" +
            (!answer        ? " (default)"
             : answer->text ? " (no such item)"
                            : ""));
      return -1;
    }
    Write(line + " -> " + Quoted(*chosen));
    return static_cast<int>(chosen - request.items.begin());
  };
  // With no queued answer the form is cancelled with "(default)". An answer whose texts are absent
  // is written as "cancelled" and returns nullopt, since the moved-out optional is empty.
  r.form = [this](const ui::FormRequest& request) -> std::optional<std::vector<std::string>> {
    const std::string line = "form " + Quoted(request.caption) + " ->";
    std::optional<ScriptAnswers::Form> answer = answers_.NextForm();
    if (!answer) {
      Write(line + " cancelled (default)");
      return std::nullopt;
    }
    Write(line + (answer->texts ? Joined(*answer->texts) : " cancelled"));
    return std::move(answer->texts);
  };
  // Dialog blocks are used in the order the script gave them. Each action of the block runs on the
  // dialog's own page with a two-blank lead. An action's error is written, and the later actions
  // still run.
  r.html_dialog = [this](const ui::HtmlDialogRequest& request, ui::PageScript& page) {
    Write("dialog " + Quoted(request.caption) + " " + request.url);
    if (dialog_answers_.empty()) {
      Write("  -> cancelled (default)");
      return false;
    }
    // The answer is moved out before pop_front destroys the front element.
    const DialogAnswer answer = std::move(dialog_answers_.front());
    dialog_answers_.pop_front();
    for (const auto& action : answer.actions) {
      std::string error;
      if (!RunPageAction(page, action, "  ", &error)) Write("  script error: " + error);
    }
    Write(answer.accept ? "  -> accepted" : "  -> cancelled");
    return answer.accept;
  };
  // Every document request is refused and written.
  r.open_document = [this](const std::string& path) {
    Write("open " + Quoted(path) + " -> not opened (no desktop)");
    return false;
  };
}

// The std::less<> comparator lets a string_view look up the map without building a string; an
// unknown name gives null.
ComPtr<IDispatch> ScriptRunner::NamedObjects::Find(std::string_view name) {
  const auto it = objects.find(name);
  return it == objects.end() ? nullptr : it->second;
}

// Walks every window but skips ids at or below last_window_. last_window_ advances before the
// filters, so the frame, child windows and hidden windows are passed over for good; a window
// hidden when first seen is not written even if it is shown later.
void ScriptRunner::WriteNewWindows() {
  // Before Start, app_ is null and no window counts as the frame.
  const ui::WindowHandle frame = app_ ? app_->FrameWindow() : ui::WindowHandle::kNone;
  for (const ui::WindowHandle w : headless_.AllWindows()) {
    const auto id = static_cast<std::int32_t>(w);
    if (id <= last_window_) continue;
    last_window_ = id;
    if (w == frame || headless_.KindOf(w) != ui::WindowKind::kTopLevel || !headless_.IsVisible(w)) {
      continue;
    }
    Write("window " + Quoted(headless_.Text(w)));
    if (headless_.IsProgressWindow(w)) {
      const ui::ProgressState state = headless_.ProgressOf(w);
      for (const std::string& report : state.reports) Write("  report " + Quoted(report));
      if (!state.final_text.empty()) Write("  final " + Quoted(state.final_text));
    }
    // Only the top-level items of each child's tree are written.
    for (const ui::WindowHandle child : headless_.ChildrenOf(w)) {
      for (const ui::TreeItem item : headless_.ItemChildren(child, ui::TreeItem::kNone)) {
        Write("  item " + Quoted(headless_.Item(child, item).text));
      }
    }
  }
}

// Remembering the host makes later "page" lines act on the most recently shown page.
void ScriptRunner::ShowPage(ui::WindowHandle host, const std::string& url,
                            std::shared_ptr<ui::ScriptObjects> objects) {
  Write("navigate " + url);
  last_page_host_ = host;
  PageHostsWrapper::ShowPage(host, url, std::move(objects));
}

// line_number_ counts every line read, blank and comment lines included, so error messages name
// the script's own line. A line that fails to split is reported and skipped, and reading goes on.
std::optional<std::vector<ScriptWord>> ScriptRunner::NextLine() {
  std::string line;
  while (std::getline(script_, line)) {
    ++line_number_;
    const std::string_view trimmed = text::TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    std::string error;
    auto words = SplitScriptWords(trimmed, &error);
    if (words) return words;
    Write("script error at line " + std::to_string(line_number_) + ": " + error);
  }
  return std::nullopt;
}

// Errors do not stop the run: the failing line is reported and the next Step is still posted. At
// the end, closing the frame through the user path ends the program's loop.
void ScriptRunner::Step() {
  const auto words = NextLine();
  if (!words) {
    Write("end of script");
    headless_.UserClose(app_->FrameWindow());
    return;
  }
  std::string error;
  if (!RunLine(*words, &error))
    Write("script error at line " + std::to_string(line_number_) + ": " + error);
  WriteNewWindows();
  headless_.Post([this] { Step(); });
}

// Precondition: words is non-empty; NextLine only returns words for a line that is not blank.
bool ScriptRunner::RunLine(const std::vector<ScriptWord>& words, std::string* error) {
  const ScriptWord& action = words[0];
  if (IsWord(action, "command")) return RunCommand(words, error);
  // Answers are only queued here; the responders use them up later, so they must come before the
  // command that needs them.
  if (IsWord(action, "answer")) return answers_.Add(words, error);
  // The dialog block's lines are read here through NextLine, so Step never sees them.
  if (IsWord(action, "dialog")) {
    if (words.size() != 1) {
      *error = "dialog stands alone on its line";
      return false;
    }
    return ReadDialog(error);
  }
  if (IsWord(action, "page")) {
    // Before any page is shown, last_page_host_ is kNone.
    ui::PageScript page = headless_.Page(last_page_host_);
    return RunPageAction(page, {words.begin() + 1, words.end()}, "page ", error);
  }
  if (IsWord(action, "key")) {
    // words[1] is read only when there are exactly two words.
    const auto chord = words.size() == 2 ? ParseKeyChord(words[1].text) : std::nullopt;
    if (!chord) {
      *error = "key takes one chord such as F5 or Ctrl+T";
      return false;
    }
    Write("key " + words[1].text);
    const ui::WindowHandle focus = headless_.Focus();
    // Keys go to the focused window, or to the frame when nothing has focus.
    headless_.UserKey(focus != ui::WindowHandle::kNone ? focus : app_->FrameWindow(), chord->key,
                      chord->modifiers);
    return true;
  }
  *error = "unknown action " + Quoted(action.text);
  return false;
}

bool ScriptRunner::RunCommand(const std::vector<ScriptWord>& words, std::string* error) {
  // The whole line, the "command" word included, is handed on; command output goes to the
  // transcript.
  return RunScriptCommand(
      app_->GetCommander().get(), words, [this](const std::string& l) { Write(l); }, error);
}

// Reads lines up to a lone "accept" or "cancel" and queues the actions unrun; they run only when
// an HTML dialog opens. On a refused line the block is dropped, and the lines after it are read by
// Step as ordinary lines.
bool ScriptRunner::ReadDialog(std::string* error) {
  DialogAnswer answer;
  while (auto words = NextLine()) {
    if (words->size() == 1 && (IsWord((*words)[0], "accept") || IsWord((*words)[0], "cancel"))) {
      answer.accept = IsWord((*words)[0], "accept");
      dialog_answers_.push_back(std::move(answer));
      return true;
    }
    if (!IsPageAction(*words)) {
      *error = "a dialog holds call, get and put lines and ends with accept or cancel";
      return false;
    }
    answer.actions.push_back(std::move(*words));
  }
  *error = "the script ends inside a dialog";
  return false;
}

bool ScriptRunner::RunPageAction(ui::PageScript& page, const std::vector<ScriptWord>& all_words,
                                 const std::string& lead, std::string* error) {
  // "... as NAME": the object a call or get answers is known by NAME to later actions.
  std::vector<ScriptWord> words = all_words;
  std::string as_name;
  // "as NAME" is peeled off only when there are at least five words. "get A P as n" is five words,
  // and "call O M as n" is a call with no arguments. A put never names anything.
  if (words.size() >= 5 && IsWord(words[words.size() - 2], "as") && !IsWord(words[0], "put")) {
    as_name = words.back().text;
    words.resize(words.size() - 2);
  }
  const bool get = !words.empty() && IsWord(words[0], "get");
  const bool put = !words.empty() && IsWord(words[0], "put");
  const bool call = !words.empty() && IsWord(words[0], "call");
  // A get has exactly 3 words, a put exactly 4, and a call at least 3.
  if ((!get && !put && !call) || words.size() < 3 || (get && words.size() != 3) ||
      (put && words.size() != 4)) {
    *error =
        "a page action is call OBJECT METHOD VALUE... [as NAME], get OBJECT PROPERTY "
        "[as NAME] or put OBJECT PROPERTY VALUE";
    return false;
  }
  const std::string& object = words[1].text;
  const std::string& member = words[2].text;
  std::vector<Variant> args;
  // Arguments start at the fourth word. A bare 12 becomes an integer, while a quoted "12" stays a
  // text.
  for (std::size_t i = 3; i < words.size(); ++i) args.push_back(ScriptValue(words[i]));
  std::string line = lead + words[0].text + " " + object + "." + member;
  for (const Variant& a : args) line += " " + DescribeValue(a);
  Variant result;
  HRESULT hr;
  // A name given with "as" takes precedence over a page object of the same name, and works even
  // without a page.
  if (named_->Find(object)) {
    const std::uint16_t flags = get   ? DISPATCH_PROPERTYGET
                                : put ? DISPATCH_PROPERTYPUT
                                      : DISPATCH_METHOD;
    hr = ui::CallScriptObject(*named_, object, member, flags, args, &result);
  } else if (get) {
    hr = page.Get(object, member, &result);
  } else if (put) {
    // args[0] exists because a put has exactly four words.
    hr = page.Put(object, member, args[0]);
  } else {
    hr = page.Call(object, member, std::move(args), &result);
  }
  // A successful put is written as "done"; other actions show their result.
  std::string outcome = ScriptOutcome(hr, put ? "done" : DescribeValue(result));
  // A name is given only on success and only to a non-null object; naming it again replaces the
  // earlier object.
  if (!as_name.empty() && SUCCEEDED(hr)) {
    if (result.vt() == VT_DISPATCH && result.pdispVal()) {
      named_->objects[as_name] = ComPtr<IDispatch>(result.pdispVal());
      outcome += " as " + as_name;
    } else {
      outcome += " (no object to name " + as_name + ")";
    }
  }
  Write(line + " -> " + outcome);
  // A failing call still returns true: its error shows in the outcome. Only a line the grammar
  // refuses returns false.
  return true;
}

}  // namespace tessaron
