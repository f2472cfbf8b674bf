#include "shell/commands/image_file.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "com/lazy_library.h"
#include "fs/file_status.h"

namespace tessaron {
namespace {

// gdk-pixbuf is loaded with the first picture checked, not at every start.
constinit com::LazyFunction<decltype(::gdk_pixbuf_get_file_info)> gdk_pixbuf_get_file_info{
    TESSARON_GDK_PIXBUF_SONAME, "gdk_pixbuf_get_file_info"};

}  // namespace

bool IsImageFile(const std::string& path) {
  if (!fs::IsRegularFile(path)) return false;
  gint width = 0;
  gint height = 0;
  const GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), &width, &height);
  return format != nullptr && width > 0 && height > 0;
}

}  // namespace tessaron
