// A headless run of the program driven by a script: the script's lines are read one at a time
// from the event loop once the program has started, each run as a page or the user would act,
// and everything the user would see is written to the transcript: navigations, message boxes
// with their answers, HTML dialogs, file choosers and forms, and the results of the script's
// own actions. The end of the script closes the main window. The script language and the
// transcript are in docs/headless.md.
#pragma once

#include <deque>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/script/script_answers.h"
#include "shell/script/script_words.h"
#include "ui/toolkit_wrapper.h"
#include "ui_headless/headless.h"

namespace tessaron {

class Application;

// The headless toolkit a run owns, made before the wrappers that pass calls on to it.
struct OwnedHeadless {
  ui::Headless headless_;
};

class ScriptRunner final : private OwnedHeadless,
                           public ui::ToolkitWrapper,
                           ui::PageHostsWrapper,
                           ui::TreeViewsWrapper {
 public:
  ScriptRunner(std::istream& script, std::ostream& transcript);
  ~ScriptRunner() override;
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Queues the script's first line for the event loop: it runs once the loop starts, after
  // `app`'s start-up. Install this toolkit before the program starts.
  void Start(Application& app);

  // ---- ui::Toolkit: the headless toolkit, its pages transcribed ----
  ui::PageHosts& pages() override { return *this; }
  ui::TreeViews& tree_views() override { return *this; }

 private:
  // What the script said to do at an HTML dialog: page actions, then the answer.
  struct DialogAnswer {
    std::vector<std::vector<ScriptWord>> actions;
    bool accept = false;
  };
  // The objects a page action named with "as NAME", found by that name in later actions.
  class NamedObjects final : public ui::ScriptObjects {
   public:
    ComPtr<IDispatch> Find(std::string_view name) override;
    std::map<std::string, ComPtr<IDispatch>, std::less<>> objects;
  };

  void ShowPage(ui::WindowHandle host, const std::string& url,
                std::shared_ptr<ui::ScriptObjects> objects) override;
  // A label editor opened: the script's answer, or the default (cancelled), ends it.
  void EditLabel(ui::WindowHandle tree, ui::TreeItem item) override;

  // Reads and runs the next line, then queues the one after; at the end of the script,
  // closes the main window.
  void Step();
  // Runs one line; false, with *error, for a line the grammar refuses.
  bool RunLine(const std::vector<ScriptWord>& words, std::string* error);
  bool RunCommand(const std::vector<ScriptWord>& words, std::string* error);
  bool ReadDialog(std::string* error);
  // A page action ("call", "get", "put" and their words) on `page`, written after `lead`.
  bool RunPageAction(ui::PageScript& page, const std::vector<ScriptWord>& words,
                     const std::string& lead, std::string* error);
  // The next line of the script that is not blank or a comment; nullopt at its end.
  std::optional<std::vector<ScriptWord>> NextLine();

  void SetUpResponder();
  void Write(const std::string& line);
  // Writes the windows of their own (an object inspector, a progress window left open) that
  // appeared since the last look, with what they list.
  void WriteNewWindows();

  std::istream& script_;
  std::ostream& transcript_;
  int line_number_ = 0;
  Application* app_ = nullptr;
  ui::WindowHandle last_page_host_ = ui::WindowHandle::kNone;
  ScriptAnswers answers_;
  std::deque<DialogAnswer> dialog_answers_;
  std::shared_ptr<NamedObjects> named_ = std::make_shared<NamedObjects>();
  std::int32_t last_window_ = 0;  // the newest window written or passed over
};

}  // namespace tessaron
