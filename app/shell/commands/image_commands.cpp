// The commands on a rating's site images, and the image dialog offered to page scripts.
#include "shell/application_object.h"

#include <functional>

#include "common/base_calls.h"
#include "session/session.h"
#include "shell/command_table.h"
#include "shell/commands/image_file.h"

namespace tessaron {

using namespace base_calls;

namespace {

// Each filter is a description, then its patterns after "|". The test reads the patterns of this
// one as *.gif, *.jpg and *.jpeg.
constexpr char kImageTitle[] = "Select Image File";
constexpr char kImageFilter[] = "Images Files (*.gif; *.jpg; *.jpeg;)|*.gif; *.jpg; *.jpeg;||";
constexpr char kAnyFileFilter[] = "All Files (*.*)|*.*||";

}  // namespace

// Shared frame of the image commands. With no rating it shows an error and returns false. A step
// that answers false updates nothing, and the command still returns true. A step that answers true
// leads to UpdateRating.
bool Application::RunImageCommand(const std::function<bool(CSession&)>& step) {
  CSession* session = GetActiveSession();
  if (!session) {
    ShowMessage(kError, "Error", "FileMustBeOpen");
    return false;
  }
  if (!step(*session)) return true;
  UpdateRating(session);  // which shows the preview again
  return true;
}

bool Application::LoadImage(const std::string& primary_text) {
  return RunImageCommand([&](CSession& session) {
    // An empty parameter becomes 0 and "-1" becomes -1, the Primary the image is stored with.
    const auto primary = static_cast<SHORT>(ReadIntegerParameter(primary_text));
    const SessionRef ref = sessions_.RefOf(&session);
    std::string path;
    Check<IFileSelector>(Require<IFileSelector>(file_selector_.get())
                             ->SelectOpenFile(kImageTitle, kImageFilter, "", &path));
    // The rating is looked up again after the chooser. A cancelled choice or a closed rating ends
    // the step with no update.
    if (path.empty() || !StillOpen(ref)) return false;
    if (!IsImageFile(path)) {
      ShowMessage(kError, "Error", "InvalidImageFile", path);
      // After refusing a non-image, the step still answers true while the rating is open, so the
      // rating is updated as after an added image.
      return StillOpen(ref) != nullptr;
    }
    session.AddImage(path, primary);
    return true;
  });
}

bool Application::DeleteImage(const std::string& index) {
  return RunImageCommand([&](CSession& session) {
    session.DeleteImage(ReadIntegerParameter(index));
    return true;
  });
}

bool Application::RenameImage(const std::string& index_text) {
  return RunImageCommand([&](CSession& session) {
    const LONG index = ReadIntegerParameter(index_text);
    const SessionRef ref = sessions_.RefOf(&session);
    const std::string text = ShowTextInputDialog(GetString("RenameImage"), GetString("Name"),
                                                 session.GetImageCaption(index), 0);
    if (!StillOpen(ref)) return false;
    session.SetImageCaption(index, text);  // the text the dialog holds, also when cancelled
    return true;
  });
}

bool Application::MakeImagePrimary(const std::string& index) {
  return RunImageCommand([&](CSession& session) {
    session.MakeImagePrimary(ReadIntegerParameter(index));
    return true;
  });
}

HRESULT Application::AddSiteImage() {
  // ComBoundary runs the body and gives the page script an HRESULT.
  return ComBoundary(IApplication::kIid, kSource, [&] {
    std::string path;
    Check<IFileSelector>(Require<IFileSelector>(file_selector_.get())
                             ->SelectOpenFile(kImageTitle, kAnyFileFilter, "", &path));
    if (!path.empty()) IsImageFile(path);  // the check alone: nothing is added or shown
    return S_OK;
  });
}

}  // namespace tessaron
