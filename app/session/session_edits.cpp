// The edit guard's part in the session: which kept parts an edit of an object replaces.
#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"
#include "text/ascii.h"

namespace tessaron {
namespace {

// Where the kept parts of an edited object lie in the file, and their name there ("" for
// every element at that place).
struct KeptPlace {
  std::vector<std::string> place;
  std::string name;
};

KeptPlace PlaceOf(const CSession::EditedPart& part) {
  switch (part.kind) {
    case CSession::EditedPart::kSettings:
      return {{}, "Settings"};
    case CSession::EditedPart::kFlowData:
      return {{"FlowData"}, "Settings"};
    case CSession::EditedPart::kPage:
      break;
  }
  return {{"DataPages", part.page, "SourceData"}, ""};
}

}  // namespace

std::vector<std::string> CSession::UnreadPartsOf(const EditedPart& part) const {
  const KeptPlace at = PlaceOf(part);
  std::string prefix;
  for (const std::string& step : at.place) prefix += step + "/";
  // As the file names them: the page's name compares ignoring ASCII case.
  std::vector<std::string> paths;
  for (const std::string& path : kept_.Paths()) {
    const std::string_view head = std::string_view(path).substr(0, prefix.size());
    const std::string_view name = std::string_view(path).substr(head.size());
    if (text::EqualsIgnoreCase(head, prefix) && name.find('/') == std::string_view::npos &&
        (at.name.empty() || name == at.name)) {
      paths.push_back(path);
    }
  }
  return paths;
}

void CSession::ReplaceUnreadParts(const EditedPart& part) {
  const KeptPlace at = PlaceOf(part);
  kept_.Forget(at.place, at.name);
}

}  // namespace tessaron
