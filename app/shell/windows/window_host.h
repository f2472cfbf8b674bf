// What the program's windows take from the program (the Application implements it): its
// automation object and command router for their pages, its settings and folders, its texts
// and message boxes, and the ratings it keeps. The windows and the Site Explorer depend on this,
// never on the Application itself, as the Application reaches them through MainFrame.
//
// All members run on the user-interface thread.
#pragma once

#include <string>

#include "base/collection.h"
#include "base/commander.h"
#include "base/progress.h"
#include "com/com_ptr.h"
#include "session/language_texts.h"
#include "session/session_list.h"
#include "tessaron/application.h"

namespace tessaron {

class MainFrame;

// Message box kinds of ShowMessage: the section the texts come from and the box's buttons.
enum MessageKind { kMessage = 0, kWarning = 1, kError = 2 };

class WindowHost : public LanguageTexts {
 public:
  // The program's automation object, as pages see it ("Application").
  virtual IApplication* Automation() = 0;
  // The program's language texts, as pages see them ("Language", an ILanguage).
  virtual IDispatch* LanguageTexts() = 0;
  virtual ComPtr<ICommander> GetCommander() const = 0;
  virtual ComPtr<ICollection> GetSettings() const = 0;
  virtual ComPtr<IProgressMonitor> GetProgressMonitor() const = 0;

  // The site folder, and the program folder's "Temp/", "Resources/Views/", "Resources/Help/",
  // "Resources/Accelerators/" and "Resources/SiteExplorer/".
  virtual const std::string& GetSitePath() const = 0;
  virtual std::string GetTempFolder() const = 0;
  virtual std::string GetViewsFolder() const = 0;
  virtual std::string GetHelpFolder() const = 0;
  virtual std::string GetAcceleratorsFolder() const = 0;
  virtual std::string GetSiteExplorerFolder() const = 0;

  // The message box of `kind` with the caption of `title_key` and the text of `message_key`,
  // "%1" to "%3" replaced by the parameters; the button pressed (kIdOk, kIdYes, kIdNo), or 0
  // when no box was shown.
  virtual int ShowMessage(int kind, const std::string& title_key, const std::string& message_key,
                          const std::string& p1 = {}, const std::string& p2 = {},
                          const std::string& p3 = {}) = 0;

  // The ratings open in the program.
  virtual CSessionList& Sessions() = 0;
  // The edit guard: whether a change of `part` of `session` may be made now (it may ask the
  // user, or say why not).
  virtual bool MayEdit(CSession& session, const CSession::EditedPart& part) = 0;
  // Opens the rating file `path` in a new session window, or brings the window that has it
  // open forward.
  virtual bool OpenDataSession(const std::string& path) = 0;
  // Closes `session` (null: the active rating) and its window without saving.
  virtual bool CloseSession(CSession* session) = 0;
  // The frame; null before it is made.
  virtual MainFrame* Frame() const = 0;
  // The frame's title without a rating: the program's name and version.
  virtual std::string ProgramTitle() const = 0;
  // Destroys the frame's window and ends the event loop.
  virtual void Quit() = 0;

 protected:
  ~WindowHost() = default;
};

}  // namespace tessaron
