// The program's icons as the image names that tab strips and tree views take: an icon is
// named by its resource number, and the toolkit draws it 16 x 16 pixels.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "ui/window.h"

namespace ui {

constexpr Size kSmallIconSize{16, 16};

// The image name of icon `resource_id`: "icon:204" for 204.
std::string IconImage(int resource_id);
// The image names of the icons, in order: an image list whose indexes name those icons.
std::vector<std::string> IconImages(std::initializer_list<int> resource_ids);

}  // namespace ui
