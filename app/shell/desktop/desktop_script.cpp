#include "shell/application_object.h"

#include <unistd.h>

#include <cstdlib>

#include "base/commander.h"
#include "base/type_library.h"
#include "com/error_info.h"
#include "com/runtime.h"
#include "page_driving.h"
#include "shell/desktop/desktop_script.h"
#include "shell/script/script_command.h"
#include "text/quoted.h"

namespace tessaron {
namespace {

using text::Quoted;

bool IsWord(const ScriptWord& word, const char* text) { return !word.quoted && word.text == text; }

// An absolute path: a relative one is taken from the working folder.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  char buf[4096];
  return std::string(::getcwd(buf, sizeof buf) ? buf : ".") + "/" + path;
}

}  // namespace

DesktopScript::DesktopScript(ui::gtk::DesktopToolkit& desktop, std::istream& script,
                             std::ostream& transcript)
    : desktop_(desktop), script_(script), transcript_(transcript) {}

void DesktopScript::Start(Application& app) {
  app_ = &app;
  PostStep();
}

void DesktopScript::PostStep() {
  // One next line at a time, whether it runs after a line or inside the dialog it opened.
  if (step_pending_) return;
  step_pending_ = true;
  desktop_.Post([this] { Step(); });
}

void DesktopScript::Write(const std::string& line) { transcript_ << line << std::endl; }

void DesktopScript::Step() {
  step_pending_ = false;
  std::string line;
  while (std::getline(script_, line)) {
    ++line_number_;
    std::string error;
    const auto words = SplitScriptWords(line, &error);
    if (words && (words->empty() || words->front().text.rfind('#', 0) == 0)) continue;
    if (!words || !RunLine(*words, &error)) {
      Write("script error at line " + std::to_string(line_number_) + ": " + error);
    }
    PostStep();
    return;
  }
  Write("end of script");
}

bool DesktopScript::RunLine(const std::vector<ScriptWord>& words, std::string* error) {
  const ScriptWord& action = words.front();
  if (IsWord(action, "command")) {
    return RunScriptCommand(
        app_->GetCommander().get(), words, [this](const std::string& l) { Write(l); }, error);
  }
  if (IsWord(action, "answer")) return RunAnswer(words, error);
  if ((IsWord(action, "page") || IsWord(action, "dialog")) && words.size() == 3 &&
      IsWord(words[1], "js")) {
    const bool dialog = IsWord(action, "dialog");
    RunJs(dialog ? desktop_.RunningDialog() : last_page_host_, action.text + " js", words[2].text);
    return true;
  }
  *error = "unknown action " + Quoted(action.text);
  return false;
}

bool DesktopScript::RunAnswer(const std::vector<ScriptWord>& words, std::string* error) {
  const std::string kind = words.size() >= 2 ? words[1].text : "";
  std::vector<std::string> rest;
  for (std::size_t i = 2; i < words.size(); ++i) rest.push_back(words[i].text);
  const bool cancel = rest.size() == 1 && IsWord(words[2], "cancel");
  if (kind == "box" && rest.size() == 1) {
    const std::string& a = rest[0];
    const int answer = a == "ok" ? ui::kIdOk : a == "yes" ? ui::kIdYes : a == "no" ? ui::kIdNo : 0;
    if (answer != 0) {
      box_answers_.push_back(answer);
      return true;
    }
  } else if (kind == "chooser" && !rest.empty()) {
    int filter = 0;
    if (rest.size() >= 3 && IsWord(words[2], "filter")) {
      filter = std::atoi(rest[1].c_str());
      rest.erase(rest.begin(), rest.begin() + 2);
    }
    if (cancel) {
      chooser_answers_.push_back({std::nullopt, 0});
    } else if (filter >= 0) {
      for (std::string& path : rest) path = Absolute(path);
      chooser_answers_.push_back({rest, filter});
    }
    return true;
  } else if (kind == "form" && !rest.empty()) {
    if (cancel) {
      form_answers_.push_back(std::nullopt);
    } else {
      form_answers_.push_back(rest);
    }
    return true;
  }
  *error = "answer takes box ok|yes|no, chooser PATH...|cancel or form TEXT...|cancel";
  return false;
}

void DesktopScript::RunJs(ui::WindowHandle host, const std::string& lead,
                          const std::string& script) {
  ui::gtk::WebPage* page = desktop_.PageOf(host);
  if (!page) {
    Write(lead + " " + Quoted(script) + " -> no page");
    return;
  }
  // Once the page has loaded: the script acts on what the user would see. A page the
  // program showed again while the script ran takes the script again, a few times at most.
  // The script's end can be reported gone before the new load is: a failure that says its
  // page went away waits a moment for that load as well.
  std::string result;
  for (int attempt = 0; attempt < 4; ++attempt) {
    // What the program queued first (a page shown again from the loop starts its load here).
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    // As long as the script may take: a loaded machine starts web processes slowly.
    ui::gtk::SpinUntil(
        [page] { return page->loaded() && !webkit_web_view_is_loading(page->view()); }, 60000);
    const int load = page->loads_started();
    result = ui::gtk::RunPageScript(*page, script, 60000);
    if (result.rfind("script failed", 0) != 0) break;
    const bool page_went = result.find("no longer reachable") != std::string::npos;
    if (page_went) ui::gtk::SpinUntil([&] { return page->loads_started() != load; }, 2000);
    if (page->loads_started() == load && !page_went) break;
  }
  Write(lead + " " + Quoted(script) + " -> " + result);
}

void DesktopScript::ShowPage(ui::WindowHandle host, const std::string& url,
                             std::shared_ptr<ui::ScriptObjects> objects) {
  last_page_host_ = host;
  desktop_.ShowPage(host, url, std::move(objects));
}

bool DesktopScript::RunHtmlDialog(ui::WindowHandle owner, const std::string& caption,
                                  const std::string& url,
                                  std::shared_ptr<ui::ScriptObjects> objects) {
  Write("dialog " + Quoted(caption) + " " + url);
  PostStep();  // the next lines act on the dialog
  const bool accepted = desktop_.RunHtmlDialog(owner, caption, url, std::move(objects));
  Write(accepted ? "  -> accepted" : "  -> cancelled");
  return accepted;
}

int DesktopScript::DoMessageBox(const ui::MessageBoxRequest& request) {
  int answer = 0;
  if (!box_answers_.empty()) {
    answer = box_answers_.front();
    box_answers_.pop_front();
  } else {
    answer = desktop_.ShowMessageBox(request);
  }
  Write("box " + Quoted(request.caption) + " " + Quoted(request.text) + " -> " +
        (answer == ui::kIdYes  ? "yes"
         : answer == ui::kIdNo ? "no"
                               : "ok"));
  return answer;
}

std::optional<std::vector<std::string>> DesktopScript::DoForm(const ui::FormRequest& request) {
  std::optional<std::vector<std::string>> answer;
  if (!form_answers_.empty()) {
    answer = form_answers_.front();
    form_answers_.pop_front();
  } else {
    answer = desktop_.RunForm(request);
  }
  std::string line = "form " + Quoted(request.caption) + " ->";
  if (!answer) line += " cancelled";
  for (const std::string& t : answer ? *answer : std::vector<std::string>{})
    line += " " + Quoted(t);
  Write(line);
  return answer;
}

std::optional<ui::FileChoice> DesktopScript::DoFileChooser(const ui::FileChooserRequest& request) {
  std::optional<ui::FileChoice> choice;
  if (!chooser_answers_.empty()) {
    const auto [paths, filter] = chooser_answers_.front();
    chooser_answers_.pop_front();
    if (paths) choice = ui::FileChoice{*paths, filter > 0 ? filter : request.filter_index};
  } else {
    choice = desktop_.ChooseFiles(request);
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
