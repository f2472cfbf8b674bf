// IApplication: the main program's automation object (class kClsidApplication), which page
// scripts see as "Application". It hands out the program's command router, settings, unit
// manager and import templates, tells the program's identity and unit system, and offers a
// few dialogs to the pages.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"

struct ICollection;
struct ICommander;
struct IUnitManager;
struct ITemplateManager;

struct IApplication : IDispatch {
  static constexpr IID kIid = MakeGuid("{15AF44FD-7BFD-4500-A36E-008DC9295660}");

  // dispid 1. The command router; null (and S_OK) while there is none.
  virtual HRESULT get_Commander(ICommander** out) = 0;
  // dispid 2. The program settings (the tree of "AppSettings.conf").
  virtual HRESULT get_Settings(ICollection** out) = 0;
  // dispid 3. The unit manager.
  virtual HRESULT get_UnitManager(IUnitManager** out) = 0;
  // dispid 4. Imports delimited text as channel geometry through the Import Data dialog: the
  // table read, or null when nothing was imported.
  virtual HRESULT ImportSectionData(IDispatch** table) = 0;
  // dispid 5. The import templates.
  virtual HRESULT get_TemplateManager(ITemplateManager** out) = 0;
  // dispid 6. Runs the one-line text input dialog on `value`: the text it holds at the end,
  // accepted or not ("" stands for the null text).
  virtual HRESULT ShowTextInputDlg(const std::string& caption, const std::string& label,
                                   const std::string& value, std::string* out) = 0;
  // dispid 7. Runs the image file dialog and checks that the chosen file is an image; shows
  // and changes nothing.
  virtual HRESULT AddSiteImage() = 0;
  // dispid 8. "1.21".
  virtual HRESULT get_VersionString(std::string* out) = 0;
  // dispid 9. "July 25, 2007".
  virtual HRESULT get_VersionDate(std::string* out) = 0;
  // dispid 10. "Kestrin Tessaron".
  virtual HRESULT get_Name(std::string* out) = 0;
  // dispid 11. The unit system: 1 metric, any other value English. Put converts every
  // column display unit to the system and shows every open rating again.
  virtual HRESULT get_UnitSystem(LONG* out) = 0;
  virtual HRESULT put_UnitSystem(LONG system) = 0;
  // dispid 12. The active rating's report stage in the length unit `unit`; 0 without a
  // rating (after the "FileMustBeOpen" message).
  virtual HRESULT get_ReportUserStage(const std::string& unit, double* out) = 0;
};

const DispatchTable<IApplication>& GetDispatchTable(IApplication*);
