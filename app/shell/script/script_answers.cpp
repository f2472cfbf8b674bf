/*
 * Parses "answer" lines into five first-in, first-out queues, one per kind, and hands each queued
 * answer out once through the Next methods, which all share Take.
 */
#include "shell/script/script_answers.h"

#include <filesystem>

#include "ui/message_box.h"

namespace tessaron {
namespace {

bool IsWord(const ScriptWord& word, const char* text) { return !word.quoted && word.text == text; }

// A chooser's path as the user gives it: absolute, from the current folder.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  // On failure the path is kept as given; otherwise "." and ".." parts are folded, e.g.
  // "./a/../b.txt" from /w gives /w/b.txt.
  return ec ? path : absolute.lexically_normal().string();
}

template <class T>
std::optional<T> Take(std::deque<T>& queue) {
  std::optional<T> next;
  if (!queue.empty()) {
    // Popping after the move consumes the answer, so each is handed out once.
    next.emplace(std::move(queue.front()));
    queue.pop_front();
  }
  return next;
}

}  // namespace

bool ScriptAnswers::Add(const std::vector<ScriptWord>& words, std::string* error) {
  // words[0] is "answer"; everything after the kind is kept as raw texts in `rest`.
  const std::string kind = words.size() >= 2 ? words[1].text : "";
  std::vector<std::string> rest;
  for (std::size_t i = 2; i < words.size(); ++i) rest.push_back(words[i].text);
  // cancel counts only as the sole, unquoted word after the kind, so a quoted "cancel" or one
  // among other words is taken as text.
  const bool cancel = words.size() == 3 && IsWord(words[2], "cancel");
  if (kind == "box" && rest.size() == 1) {
    const std::string& a = rest[0];
    // Any other word maps to 0 and falls through to the grammar error.
    const int answer = a == "ok" ? ui::kIdOk : a == "yes" ? ui::kIdYes : a == "no" ? ui::kIdNo : 0;
    if (answer != 0) {
      boxes_.push_back(answer);
      return true;
    }
  } else if (kind == "chooser" && !rest.empty()) {
    if (cancel) {
      choosers_.push_back({std::nullopt, 0});
      return true;
    }
    int filter = 0;
    // rest.size() >= 3 requires at least one path after "filter N", and the word must be unquoted.
    if (rest.size() >= 3 && IsWord(words[2], "filter")) {
      const Variant n = ScriptValue(words[3]);
      if (n.vt() != VT_I4 || n.lVal() < 1) {
        *error = "answer chooser filter takes a filter number from 1";
        return false;
      }
      filter = n.lVal();
      // Drops "filter" and N so that only paths remain.
      rest.erase(rest.begin(), rest.begin() + 2);
    }
    for (std::string& path : rest) path = Absolute(path);
    choosers_.push_back({std::move(rest), filter});
    return true;
  } else if (kind == "form" && !rest.empty()) {
    forms_.push_back({cancel ? std::nullopt : std::optional(std::move(rest))});
    return true;
  } else if ((kind == "label" || kind == "menu") && rest.size() == 1) {
    (kind == "label" ? labels_ : menus_)
        .push_back({cancel ? std::nullopt : std::optional(std::move(rest[0]))});
    return true;
  }
  *error =
      "answer takes box ok|yes|no, chooser [filter N] PATH...|cancel, form TEXT...|cancel, "
      "label TEXT|cancel or menu TEXT|cancel";
  return false;
}

std::optional<int> ScriptAnswers::NextBox() { return Take(boxes_); }

std::optional<ScriptAnswers::Chooser> ScriptAnswers::NextChooser() { return Take(choosers_); }

std::optional<ScriptAnswers::Form> ScriptAnswers::NextForm() { return Take(forms_); }

std::optional<ScriptAnswers::Text> ScriptAnswers::NextLabel() { return Take(labels_); }

std::optional<ScriptAnswers::Text> ScriptAnswers::NextMenu() { return Take(menus_); }

}  // namespace tessaron
