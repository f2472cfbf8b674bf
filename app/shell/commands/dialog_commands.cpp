// The HTML dialogs: how one is shown, the text-input dialog, and the commands whose work is
// one dialog.
#include "shell/application_object.h"

#include <sys/stat.h>

#include <cerrno>

#include "base/html_view.h"
#include "base/type_library.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "session/session.h"
#include "shell/settings_values.h"
#include "shell/windows/edit_guarded.h"
#include "ui/resource_url.h"

namespace tessaron {

using namespace base_calls;

namespace {

// The text-input collection's "Text" at the end, as text.
std::string TextOf(ICollection* input) {
  // A failed conversion of "Text" to a string gives "" rather than a partial text; a missing
  // "Text" reads as "" through the default.
  std::string text;
  if (VariantToString(Get(input, "Text", Variant("")), &text) != S_OK) text.clear();
  return text;
}

}  // namespace

// Each dialog gets its own new map, because ShowHtmlDialog adds "Application", "Language" and
// sometimes "FlowData" to whatever map it is passed.
ComPtr<IObjectMap> Application::NewObjectMap() {
  return base_calls::Create<IObjectMap>(base::kClsidObjectMap);
}

bool Application::ShowHtmlDialog(const std::string& page, const std::string& caption,
                                 IObjectMap* objects) {
  Check<IObjectMap>(objects->Add("Application", static_cast<IApplication*>(this)));
  Check<IObjectMap>(objects->Add("Language", LanguageTexts()));
  if (CSession* session = GetActiveSession()) {
    ComPtr<IDispatch> flow_data(session->GetFlowData().get());
    // When the session guards edits, the page gets the FlowData wrapped by EditGuarded for the
    // part kFlowData and this session's ref, so the page's changes go through the same edit guard
    // that commands pass.
    if (session->GuardsEdits()) {
      flow_data = EditGuarded(flow_data.get(), {CSession::EditedPart::kFlowData, {}}, *this,
                              sessions_.RefOf(session));
    }
    Check<IObjectMap>(objects->putref_Item("FlowData", flow_data.get()));
  }
  // The path becomes a percent-encoded file URL; blanks, parentheses and "#" in the program folder
  // come out as %20, %28, %29 and %23.
  const std::string url = ui::FileUrlFromPath(GetDialogsFolder() + page);
  const auto dialog = CreateComObject<IHtmlDialog>(base::kClsidHtmlDialog);
  if (!dialog) throw ComError(E_POINTER, IHtmlDialog::kIid, "no HTML dialog for " + page);
  // A failure here is not raised: GetErrorInfo is called and the dialog is still captioned,
  // navigated and shown.
  if (FAILED(dialog->SetScriptObjects(objects))) GetErrorInfo();
  Check<IHtmlDialog>(dialog->put_Caption(caption));
  Check<IHtmlDialog>(dialog->Navigate(url));
  VARIANT_BOOL accepted = VARIANT_FALSE;
  // The call blocks until the page closes, with the frame window as owner; any value other than
  // VARIANT_FALSE counts as accepted.
  Check<IHtmlDialog>(dialog->ShowModal(ui::ToLong(FrameWindow()), &accepted));
  return accepted != VARIANT_FALSE;
}

std::string Application::ShowTextInputDialog(const std::string& caption, const std::string& label,
                                             const std::string& text, SHORT multiline) {
  const auto input = base_calls::Create<ICollection>(base::kClsidCollection);
  Put(input.get(), "Caption", Variant(caption));
  Put(input.get(), "Label", Variant(label));
  Put(input.get(), "Text", Variant(text));
  Put(input.get(), "Multiline", Variant::I2(multiline));
  const ComPtr<IObjectMap> map = NewObjectMap();
  Check<IObjectMap>(map->Add("Collection", input.As<IDispatch>().get()));
  // The page edits "Text" in the collection in place, so a cancelled dialog still returns what the
  // user typed.
  ShowHtmlDialog("TextInput.htm", caption, map.get());  // cancelled or not, the text counts
  return TextOf(input.get());
}

HRESULT Application::ShowTextInputDlg(const std::string& caption, const std::string& label,
                                      const std::string& value, std::string* out) {
  if (!out) return E_POINTER;
  // If the dialog raises, *out stays empty rather than keeping the caller's earlier text.
  out->clear();  // the empty text stands for the null text
  return ComBoundary(IApplication::kIid, kSource, [&] {
    *out = ShowTextInputDialog(caption, label, value, 0);
    return S_OK;
  });
}

bool Application::HelpAbout() {
  // The caption joins "About" and kProductName with no blank between them.
  ShowHtmlDialog("About.htm", std::string("About") + kProductName, NewObjectMap().get());
  return true;
}

bool Application::ShowGeometry() {
  return ShowStageAreaDialog("SectionGeometry.htm", "Section Geometry", "_stagearea_geometry_");
}

bool Application::ShowStageAreaEquations() {
  return ShowStageAreaDialog("StageAreaEquations.htm", "Stage-Area Equations",
                             "_stagearea_equations_");
}

// Returns false only when no rating is open. A refused dialog changes no source and saves nothing.
// An accepted one puts `source` in use, rebuilds "Stage-Area" and saves the rating.
bool Application::ShowStageAreaDialog(const char* page, const char* caption, const char* source) {
  CSession* session = GetActiveSession();
  if (!session) return false;
  const SessionRef ref = sessions_.RefOf(session);
  if (!ShowHtmlDialog(page, caption, NewObjectMap().get())) return true;
  // The rating may be closed while the modal dialog runs, so the session is found again from its
  // ref. If it was closed, the command stops here.
  session = StillOpen(ref);
  if (!session) return true;
  // The source must be chosen before UpdatePage, because the rebuild reads which sources are in
  // use.
  UseStageAreaSource(*session, source);
  session->UpdatePage("Stage-Area");
  UpdateRating(session);
  return true;
}

// Does nothing when the page or the source is missing. For example, with 3 sources and `source` at
// index 1, sources 0 and 2 are put out of use and then 1 is put in use.
void Application::UseStageAreaSource(CSession& session, const std::string& source) {
  const ComPtr<IAnalysisData> page = session.GetPage("Stage-Area");
  if (!page) return;
  LONG index = -1;
  Check<IAnalysisData>(page->SourceIndex(source, &index));
  if (index < 0) return;
  // The page uses one source at a time: the others go out of use, or the page's rebuild
  // would keep an earlier one in use in place of this one.
  LONG count = 0;
  Check<IAnalysisData>(page->get_SourceCount(&count));
  for (LONG i = 0; i < count; ++i) {
    if (i != index) Check<IAnalysisData>(page->put_UseSource(i, VARIANT_FALSE));
  }
  Check<IAnalysisData>(page->put_UseSource(index, VARIANT_TRUE));
}

bool Application::ShowDisplayDialog() {
  // Display settings are applied only when the page accepts.
  if (ShowHtmlDialog("DisplaySettings.htm", "Display Settings", NewObjectMap().get())) {
    ShowDisplaySettings();
  }
  return true;
}

bool Application::EditSiteInformation() {
  CSession* session = GetActiveSession();
  if (!session) {
    ShowMessage(kError, "Error", "FileMustBeOpen");
    return false;
  }
  const SessionRef ref = sessions_.RefOf(session);
  const ComPtr<IObjectMap> map = NewObjectMap();
  Check<IObjectMap>(map->Add("Settings", session->GetSettings().As<IDispatch>().get()));
  if (ShowHtmlDialog("SiteInformation.htm", "Site Information", map.get())) {
    // StillOpen gives null if the rating was closed during the dialog; UpdateRating then returns 0
    // and saves nothing.
    UpdateRating(StillOpen(ref));
  }
  return true;
}

bool Application::ShowSettingsDialog() {
  // The page edits the settings in place, so its answer is ignored and the site path is read again
  // either way.
  ShowHtmlDialog("AppSettings.htm", "Program Settings", NewObjectMap().get());
  const auto settings = Require<ICollection>(settings_.get());
  site_folder_ = ReadText(Child(settings.get(), "Paths").get(), "SitePath", "");
  // A folder that already exists is not an error. mkdir makes only the last level, and on failure
  // the frame still gets the folder.
  if (::mkdir(site_folder_.c_str(), 0777) != 0 && errno != EEXIST) {
    ShowMessage(kError, "Error", "UnableToCreateFolder", site_folder_);
  }
  if (frame_) {
    frame_->UpdateLayout();
    frame_->Explorer().SetRootFolder(site_folder_);
  }
  return true;
}

bool Application::ShowSettings() {
  ShowInInspector(settings_.As<IDispatch>().get(), "Application Settings");
  ShowAllData();
  return true;
}

}  // namespace tessaron
