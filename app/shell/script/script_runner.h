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

#include "shell/script/script_words.h"
#include "ui/toolkit.h"
#include "ui_headless/headless.h"

namespace tessaron {

class Application;

class ScriptRunner final : public ui::Toolkit, ui::PageHosts {
 public:
  ScriptRunner(std::istream& script, std::ostream& transcript);
  ~ScriptRunner() override;
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Queues the script's first line for the event loop: it runs once the loop starts, after
  // `app`'s start-up. Install this toolkit before the program starts.
  void Start(Application& app);

  // ---- ui::Toolkit: the headless toolkit, its pages transcribed ----
  ui::WindowSystem& windows() override { return headless_.windows(); }
  ui::TabStrips& tab_strips() override { return headless_.tab_strips(); }
  ui::TreeViews& tree_views() override { return headless_.tree_views(); }
  ui::PageHosts& pages() override { return *this; }
  ui::Dialogs& dialogs() override { return headless_.dialogs(); }
  ui::ProgressWindows& progress() override { return headless_.progress(); }
  ui::EventLoop& loop() override { return headless_.loop(); }
  ui::Launcher& launcher() override { return headless_.launcher(); }
  ui::Painting& painting() override { return headless_.painting(); }
  ui::Metrics& metrics() override { return headless_.metrics(); }

 private:
  // What the script said to do at an HTML dialog: page actions, then the answer.
  struct DialogAnswer {
    std::vector<std::vector<ScriptWord>> actions;
    bool accept = false;
  };
  // What the script said to choose in a file chooser: the paths (none: cancel) and the
  // filter, 1-based (0: the one the chooser shows).
  struct ChooserAnswer {
    std::optional<std::vector<std::string>> paths;
    int filter = 0;
  };
  // The objects a page action named with "as NAME", found by that name in later actions.
  class NamedObjects final : public ui::ScriptObjects {
   public:
    ComPtr<IDispatch> Find(std::string_view name) override;
    std::map<std::string, ComPtr<IDispatch>, std::less<>> objects;
  };

  void ShowPage(ui::WindowHandle host, const std::string& url,
                std::shared_ptr<ui::ScriptObjects> objects) override;
  bool RunHtmlDialog(ui::WindowHandle owner, const std::string& caption, const std::string& url,
                     std::shared_ptr<ui::ScriptObjects> objects) override;
  void ObjectsHanded(ui::WindowHandle host) override { headless_.ObjectsHanded(host); }
  bool OfferKey(ui::WindowHandle host, const ui::KeyEvent& event) override {
    return headless_.OfferKey(host, event);
  }

  // Reads and runs the next line, then queues the one after; at the end of the script,
  // closes the main window.
  void Step();
  // Runs one line; false, with *error, for a line the grammar refuses.
  bool RunLine(const std::vector<ScriptWord>& words, std::string* error);
  bool RunCommand(const std::vector<ScriptWord>& words, std::string* error);
  bool RunAnswer(const std::vector<ScriptWord>& words, std::string* error);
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
  ui::Headless headless_;
  Application* app_ = nullptr;
  ui::WindowHandle last_page_host_ = ui::WindowHandle::kNone;
  std::deque<int> box_answers_;
  std::deque<ChooserAnswer> chooser_answers_;
  std::deque<std::optional<std::vector<std::string>>> form_answers_;
  std::deque<DialogAnswer> dialog_answers_;
  std::shared_ptr<NamedObjects> named_ = std::make_shared<NamedObjects>();
  std::int32_t last_window_ = 0;  // the newest window written or passed over
};

}  // namespace tessaron
