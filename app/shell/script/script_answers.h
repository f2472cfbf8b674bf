// The answers a script gives ahead of what its commands open, one grammar for both script
// channels (docs/headless.md):
//   answer box ok|yes|no
//   answer chooser [filter N] PATH... | cancel    (N from 1; relative paths from the working
//                                                 folder)
//   answer form TEXT... | cancel
//   answer label TEXT | cancel                   (the next label editor: TEXT typed and Enter,
//                                                 or Escape)
//   answer menu TEXT | cancel                    (the next context menu: its item TEXT chosen,
//                                                 or the menu dismissed)
// Each answer is taken, oldest first, by the next request of its kind.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "shell/script/script_words.h"

namespace tessaron {

class ScriptAnswers {
 public:
  // A chooser's answer: the files chosen (absolute paths; none: cancel) and the filter, from
  // 1 (0: the one the chooser shows).
  struct Chooser {
    std::optional<std::vector<std::string>> paths;
    int filter = 0;
  };
  // A form's answer: one text per field (none: cancel).
  struct Form {
    std::optional<std::vector<std::string>> texts;
  };
  // A label editor's or a menu's answer: the text typed or the item chosen (none: cancel).
  struct Text {
    std::optional<std::string> text;
  };

  // Queues the answer of an "answer" line (`words`, "answer" first); false, with *error
  // saying why, for a line the grammar refuses.
  bool Add(const std::vector<ScriptWord>& words, std::string* error);

  // The next answer of each kind, taken from the queue; nullopt when none is queued. A box's
  // is ui::kIdOk, kIdYes or kIdNo.
  std::optional<int> NextBox();
  std::optional<Chooser> NextChooser();
  std::optional<Form> NextForm();
  std::optional<Text> NextLabel();
  std::optional<Text> NextMenu();

 private:
  std::deque<int> boxes_;
  std::deque<Chooser> choosers_;
  std::deque<Form> forms_;
  std::deque<Text> labels_;
  std::deque<Text> menus_;
};

}  // namespace tessaron
