// IApplication's dispatch table and its object getters; the members with dialogs live with
// their commands (commands/).
#include "shell/application_object.h"

namespace tessaron {
namespace {

// Gives the caller a reference of its own: a temporary copy of the member is detached into *out,
// so the member keeps its reference. An empty member still answers S_OK, with *out null.
template <class I>
HRESULT Hand(const ComPtr<I>& object, I** out) {
  if (!out) return E_POINTER;
  *out = ComPtr<I>(object).detach();
  return S_OK;
}

}  // namespace

HRESULT Application::get_Commander(ICommander** out) { return Hand(commander_, out); }
HRESULT Application::get_Settings(ICollection** out) { return Hand(settings_, out); }
HRESULT Application::get_UnitManager(IUnitManager** out) { return Hand(unit_manager_, out); }
HRESULT Application::get_TemplateManager(ITemplateManager** out) {
  return Hand(template_manager_, out);
}

}  // namespace tessaron

// The unnamed IApplication* only picks this overload by its type and is never read.
const DispatchTable<IApplication>& GetDispatchTable(IApplication*) {
  using I = IApplication;
  // Built once, on the first call. Ids run 1 to 12. "UnitSystem" is listed twice under id 11, as a
  // getter and as a setter, so a script reads and writes it by one name.
  static const DispatchTable<I> table{
      DispGet<&I::get_Commander>("Commander", 1),
      DispGet<&I::get_Settings>("Settings", 2),
      DispGet<&I::get_UnitManager>("UnitManager", 3),
      DispMethod<&I::ImportSectionData>("ImportSectionData", 4),
      DispGet<&I::get_TemplateManager>("TemplateManager", 5),
      DispMethod<&I::ShowTextInputDlg>("ShowTextInputDlg", 6),
      DispMethod<&I::AddSiteImage>("AddSiteImage", 7),
      DispGet<&I::get_VersionString>("VersionString", 8),
      DispGet<&I::get_VersionDate>("VersionDate", 9),
      DispGet<&I::get_Name>("Name", 10),
      DispGet<&I::get_UnitSystem>("UnitSystem", 11),
      DispPut<&I::put_UnitSystem>("UnitSystem", 11),
      DispGet<&I::get_ReportUserStage>("ReportUserStage", 12),
  };
  return table;
}
