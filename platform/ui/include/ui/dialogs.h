// Modal boxes, forms and file choosers. The public members hold the rules every
// implementation shares and call the implementation's Do* members for what the user does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/file_chooser.h"
#include "ui/form_dialog.h"
#include "ui/message_box.h"

namespace ui {

// A context menu: its items' texts, shown at the mouse over `owner`'s window.
struct MenuRequest {
  WindowHandle owner = WindowHandle::kNone;
  std::vector<std::string> items;
};

class Dialogs {
 public:
  // Shows a message box; answers kIdOk for an OK box, kIdYes or kIdNo for a Yes/No box.
  int ShowMessageBox(const MessageBoxRequest& request);
  // Runs a form; the fields' texts as the user left them, or nullopt when cancelled.
  std::optional<std::vector<std::string>> RunForm(const FormRequest& request);
  // Runs a file chooser; nullopt when cancelled. The filter index goes in normalised (0 or
  // out of range: 1). Saving, a name without extension gets the default one, and an existing
  // file is replaced only when the user says Yes to a warning box (No cancels).
  std::optional<FileChoice> ChooseFiles(FileChooserRequest request);
  // Shows a context menu until the user chooses an item or dismisses it; the item's index, or
  // -1 when dismissed.
  int ShowMenu(const MenuRequest& request);

 protected:
  // A wrapper passes what the user does on to the dialogs it wraps (ui/toolkit_wrapper.h).
  friend class DialogsWrapper;
  ~Dialogs() = default;
  virtual int DoMessageBox(const MessageBoxRequest& request) = 0;
  virtual std::optional<std::vector<std::string>> DoForm(const FormRequest& request) = 0;
  virtual std::optional<FileChoice> DoFileChooser(const FileChooserRequest& request) = 0;
  virtual int DoMenu(const MenuRequest& request) = 0;
};

}  // namespace ui
