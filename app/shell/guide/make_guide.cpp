// Writes the QuickStart guide as a PDF: reads the guide's text (lines starting with "# " a
// title, "## " a heading, any other non-empty line a paragraph) and lays it out on A4 pages
// with Pango on a cairo PDF surface, wrapping paragraphs and breaking pages as it goes.
//
//   make_guide <guide text> <output PDF>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr double kPageWidth = 595.0;  // A4 in points
constexpr double kPageHeight = 842.0;
constexpr double kMargin = 64.0;

struct Style {
  const char* font;
  double space_before;
  double space_after;
  double keep;  // room kept below, so that a heading stays with what follows it
};

// Draws `text` in `style` at *y, starting a new page first when it does not fit with the
// room its style keeps below it.
void Draw(cairo_t* cr, const std::string& text, const Style& style, double* y) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string(style.font);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_width(layout, static_cast<int>((kPageWidth - 2 * kMargin) * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  pango_layout_set_text(layout, text.c_str(), -1);
  int width = 0, height = 0;
  pango_layout_get_size(layout, &width, &height);
  const double h = static_cast<double>(height) / PANGO_SCALE;
  *y += style.space_before;
  if (*y + h + style.keep > kPageHeight - kMargin) {
    cairo_show_page(cr);
    *y = kMargin;
  }
  cairo_move_to(cr, kMargin, *y);
  pango_cairo_show_layout(cr, layout);
  *y += h + style.space_after;
  g_object_unref(layout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_guide <guide text> <output PDF>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "make_guide: cannot read %s\n", argv[1]);
    return 1;
  }
  cairo_surface_t* surface = cairo_pdf_surface_create(argv[2], kPageWidth, kPageHeight);
  cairo_t* cr = cairo_create(surface);
  const Style title{"Sans Bold 20", 0, 10, 60}, heading{"Sans Bold 13", 10, 4, 60},
      paragraph{"Serif 10.5", 0, 6, 0};
  double y = kMargin;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    if (line.rfind("## ", 0) == 0)
      Draw(cr, line.substr(3), heading, &y);
    else if (line.rfind("# ", 0) == 0)
      Draw(cr, line.substr(2), title, &y);
    else
      Draw(cr, line, paragraph, &y);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) std::fprintf(stderr, "make_guide: cannot write %s\n", argv[2]);
  return ok ? 0 : 1;
}
