// The script channel of the desktop program ("--script"): the script's lines are read one at a
// time from the event loop, after the start-up, and act as the user would on the real windows;
// what they did is written to the transcript. While the next line has not come the loop runs
// on (pages paint, the user acts), as it does for any other input. A line that runs a command may
// open a dialog: the lines after it then run inside the dialog's loop, as the user acts on the
// dialog. The end of the script leaves the program running until its frame is closed.
//
//   command NAME VALUE...            runs the named command through the command router
//   answer box ok|yes|no             answers the next message box instead of the user
//   answer chooser [filter N] PATH... | cancel
//                                    answers the next file chooser, with filter N (from 1)
//                                    chosen (relative paths from the working folder)
//   answer form TEXT... | cancel     answers the next form
//   answer label TEXT | cancel       answers the next label editor: TEXT typed and Enter, or
//                                    Escape
//   answer menu TEXT | cancel        answers the next context menu: the item TEXT, or dismissed
//   page js "SCRIPT"                 runs SCRIPT (the body of an async function) in the page
//                                    shown last, once it has loaded, and writes its result
//   dialog js "SCRIPT"               the same in the running HTML dialog's page
//   focus                            writes where the keyboard is: page "FILE TAG N TEXT" (the
//                                    page's file and its focused element: tag, place in the
//                                    document, id or text; the file alone for none), tabs
//                                    "SELECTED TAB", tree "SELECTED ITEM", window "TEXT" or none
//
// Values and quoting as in the headless script (docs/headless.md).
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/script/script_answers.h"
#include "shell/script/script_words.h"
#include "ui/toolkit_wrapper.h"
#include "ui_gtk/desktop_module.h"

namespace tessaron {

class Application;

class DesktopScript final : public ui::ToolkitWrapper,
                            ui::PageHostsWrapper,
                            ui::DialogsWrapper,
                            ui::TreeViewsWrapper {
 public:
  // Acts on `desktop`, made by `module`, with the script read from the file descriptor
  // `script` (which stays open and is never closed here).
  DesktopScript(const ui::gtk::DesktopModule& module, ui::gtk::Desktop& desktop, int script,
                std::ostream& transcript);
  ~DesktopScript();
  DesktopScript(const DesktopScript&) = delete;
  DesktopScript& operator=(const DesktopScript&) = delete;

  // Watches the script and queues its first line for the event loop. Install this toolkit
  // before the program starts.
  void Start(Application& app);

  // ---- ui::Toolkit: the desktop's, with the pages watched and the answers queued ----
  ui::PageHosts& pages() override { return *this; }
  ui::Dialogs& dialogs() override { return *this; }
  ui::TreeViews& tree_views() override { return *this; }

 protected:
  int DoMessageBox(const ui::MessageBoxRequest& request) override;
  std::optional<std::vector<std::string>> DoForm(const ui::FormRequest& request) override;
  std::optional<ui::FileChoice> DoFileChooser(const ui::FileChooserRequest& request) override;
  int DoMenu(const ui::MenuRequest& request) override;

 private:
  void ShowPage(ui::WindowHandle host, const std::string& url,
                std::shared_ptr<ui::ScriptObjects> objects) override;
  bool RunHtmlDialog(ui::WindowHandle owner, const std::string& caption, const std::string& url,
                     std::shared_ptr<ui::ScriptObjects> objects) override;
  // A label editor opened: the script's answer, typed once the command has run, ends it;
  // without one it stays open for the user.
  void EditLabel(ui::WindowHandle tree, ui::TreeItem item) override;

  void PostStep();
  void Step();
  // Reads what the script has now (once: it never waits); steps on when a line was awaited.
  // False once the script has ended.
  bool ReadScript();
  // Takes the next whole line read, or the last one once the script has ended.
  bool NextLine(std::string* line);
  bool RunLine(const std::vector<ScriptWord>& words, std::string* error);
  void RunJs(ui::WindowHandle host, const std::string& lead, const std::string& script);
  // The answer of "focus", once the focus has settled.
  std::string FocusText();
  // What has the keyboard in the window `w`, as "focus" writes it.
  std::string Describe(ui::WindowHandle w);
  void Write(const std::string& line);

  const ui::gtk::DesktopModule& module_;
  ui::gtk::Desktop& desktop_;
  int script_;
  std::string unread_;     // read from the script, not yet taken as lines
  bool ended_ = false;     // the script has ended (or cannot be read)
  bool awaiting_ = false;  // a step found no whole line and waits for the script
  // Cleared when this goes: the toolkit's watch of the script may outlive it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::ostream& transcript_;
  Application* app_ = nullptr;
  int line_number_ = 0;
  bool step_pending_ = false;
  ui::WindowHandle last_page_host_ = ui::WindowHandle::kNone;
  ScriptAnswers answers_;
};

}  // namespace tessaron
