/*
 * Turns icon resource numbers into "icon:" image names, one at a time or as an ordered image list.
 */
#include "ui/image_list.h"

namespace ui {

std::string IconImage(int resource_id) { return "icon:" + std::to_string(resource_id); }

std::vector<std::string> IconImages(std::initializer_list<int> resource_ids) {
  std::vector<std::string> images;
  images.reserve(resource_ids.size());
  // Keeps the given order, so index i of the list names the i-th resource number.
  for (const int id : resource_ids) images.push_back(IconImage(id));
  return images;
}

}  // namespace ui
