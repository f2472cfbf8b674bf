// HTML views and modal HTML dialogs: a page from the program's Resources folder whose script
// reaches the named objects of an object map. A view records what it was told to show and
// shows it in its host window; a dialog runs its page modally and answers what the page
// answered.
//
// Navigation takes only file: URLs of files inside the Resources folder once ".", ".." and
// symbolic links are resolved; anything else is E_INVALIDARG and changes nothing. The URL a
// view records is the resolved file's, made by ui::FileUrlFromPath.
//
// A Base::HtmlView object offers IHtmlView and IOleInPlaceActiveObject; a Base::HtmlDialog
// object IHtmlDialog and IHtmlView.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "ui/key.h"

struct IObjectMap;

struct IHtmlView : IDispatch {
  static constexpr IID kIid = MakeGuid("{A53AA879-436F-43B6-B451-9598D5F685F0}");

  // dispid 1. Shows the page at `url` (see above), in the host window when there is one.
  virtual HRESULT Navigate(const std::string& url) = 0;
  // dispid 2. The objects the page's script sees: the map itself, held, not copied; null for
  // none. The page in the host window is told that its objects were handed.
  virtual HRESULT SetScriptObjects(IObjectMap* objects) = 0;
  // dispid 3. The URL last navigated to; empty before the first navigation.
  virtual HRESULT get_LocationURL(std::string* out) = 0;
  // dispid 4. The window (a ui::WindowHandle as a LONG) that shows the view; 0 for none.
  // Setting it shows the current page there at once.
  virtual HRESULT get_HostWindow(LONG* out) = 0;
  virtual HRESULT put_HostWindow(LONG window) = 0;
};

struct IHtmlDialog : IHtmlView {
  static constexpr IID kIid = MakeGuid("{2F04878C-9A35-4840-AC3A-6EE566FB841E}");

  // dispid 10. The dialog window's caption.
  virtual HRESULT get_Caption(std::string* out) = 0;
  virtual HRESULT put_Caption(const std::string& caption) = 0;
  // dispid 11. Runs the page modally over window `owner` (0: none); *accepted is TRUE when
  // the page accepted the dialog. E_UNEXPECTED before a navigation. The dialog stays alive
  // until the call returns, whatever the page's commands release.
  virtual HRESULT ShowModal(LONG owner, VARIANT_BOOL* accepted) = 0;
};

// The view as the keyboard filter of its window sees it: a key offered to the page first.
struct IOleInPlaceActiveObject : IUnknown {
  static constexpr IID kIid = MakeGuid("{5C3F8A2E-7D41-4B9A-9E06-3A1F2C8B7D55}");

  // Offers the key event to the page in the host window; S_OK when the page used it,
  // S_FALSE when not (also without a host window or a page).
  virtual HRESULT TranslateAccelerator(const ui::KeyEvent& event) = 0;
};

const DispatchTable<IHtmlView>& GetDispatchTable(IHtmlView*);
const DispatchTable<IHtmlDialog>& GetDispatchTable(IHtmlDialog*);
