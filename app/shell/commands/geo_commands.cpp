// The geo-file commands, which read a geo file into the active rating's FlowData or write
// it out with the flow equation of an analysis method, and the Stage Limits form.
#include "shell/application_object.h"

#include "common/base_calls.h"
#include "session/session.h"
#include "session/session_names.h"
#include "shell/commands/stage_limits_dialog.h"
#include "ui/toolkit.h"

namespace tessaron {

using namespace base_calls;

namespace {

constexpr char kGeoTitle[] = "Select GEO file";
constexpr char kGeoFilter[] = "GEO Files (*.geo)|*.geo||";

ErrorRecord FlowDataError(IFlowData* flow_data) {
  ErrorRecord error;
  Check<IFlowData>(flow_data->get_Error(&error.param1, &error.param2, &error.param3, &error.key));
  return error;
}

// Whether FlowData refused the file's channel for a reason of the Section Geometry form.
bool IsChannelRefusal(const ErrorRecord& error) {
  return error.key == "NotANumber" || error.key == "NotALength" || error.key == "PointBeforePoint";
}

}  // namespace

bool Application::ImportGeoFile(bool update) {
  CSession* session = GetActiveSession();
  if (!session) return false;
  const SessionRef ref = sessions_.RefOf(session);
  const ComPtr<IFlowData> flow_data = Require<IFlowData>(session->GetFlowData().get());
  std::string path;
  Check<IFileSelector>(Require<IFileSelector>(file_selector_.get())
                           ->SelectOpenFile(kGeoTitle, kGeoFilter, "", &path));
  session = StillOpen(ref);
  if (path.empty() || !session) return false;
  VARIANT_BOOL read = VARIANT_FALSE;
  Check<IFlowData>(flow_data->ReadFromGeoFile(path, &read));
  if (read == VARIANT_FALSE) {
    ErrorRecord error = FlowDataError(flow_data.get());
    if (IsChannelRefusal(error)) {
      // The form's reason, its length named as the form names it.
      if (error.key != "PointBeforePoint") {
        const std::string name = GetString(error.param1);
        if (!name.empty()) error.param1 = name;
      }
      ShowMessage(kError, "Error", "GeoFileChannelRefused", path, ErrorText(error));
      return false;
    }
    ShowMessage(kError, "Error", error.key, path, error.param2, error.param3);
    return false;
  }
  UseStageAreaSource(*session, "_stagearea_geometry_");
  session->UpdatePage("Stage-Area");
  // The channel's source names its file on the page, as an imported table's does; the
  // page's rebuilds keep it.
  const ComPtr<IAnalysisData> page = session->GetPage("Stage-Area");
  LONG index = -1;
  if (page) Check<IAnalysisData>(page->SourceIndex("_stagearea_geometry_", &index));
  if (index >= 0) {
    Check<IAnalysisData>(page->put_SourceFileName(index, std::string(FileNamePart(path))));
  }
  if (update) UpdateRating(session);
  return true;
}

bool Application::ExportGeoFile(const std::string& method) {
  CSession* session = GetActiveSession();
  if (!session) return false;
  if (!session->PutFlowEquationFromAnalysis(method)) {
    ShowMessage(kError, "Error", "AnalysisDataNotFound");
    return false;
  }
  const ComPtr<IFlowData> flow_data = Require<IFlowData>(session->GetFlowData().get());
  std::string path;
  Check<IFileSelector>(Require<IFileSelector>(file_selector_.get())
                           ->SelectSaveFile(kGeoTitle, kGeoFilter, "", ".geo", &path));
  if (path.empty()) return true;  // FlowData keeps the method's flow equation
  VARIANT_BOOL written = VARIANT_FALSE;
  Check<IFlowData>(flow_data->WriteToGeoFile(path, &written));
  if (written == VARIANT_FALSE) {
    const ErrorRecord error = FlowDataError(flow_data.get());
    ShowMessage(kError, "Error", error.key, error.param1, error.param2, error.param3);
  }
  return true;
}

bool Application::ShowStageLimits() {
  CSession* session = GetActiveSession();
  if (!session) return false;
  const SessionRef ref = sessions_.RefOf(session);
  CDlgStageLimits dialog(Require<IFlowData>(session->GetFlowData().get()).get(), "m");
  if (dialog.DoModal(ui::Windows().Active())) {
    if (CSession* open = StillOpen(ref)) {
      open->UpdatePage("Stage-Area");
      UpdateRating(open);
    }
  }
  return true;
}

}  // namespace tessaron
