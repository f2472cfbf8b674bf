// The functions of cairo, Pango and GLib that the canvas and the controls call, each loaded with
// its library at its first call (com/lazy_library.h): a program that draws nothing maps none of
// them. Included after the libraries' own headers; the names stand in for theirs inside
// namespace graphics.
#pragma once

#include <cairo-svg.h>
#include <pango/pangocairo.h>

#include "com/lazy_library.h"

namespace graphics {

// Binds each cairo, Pango, PangoCairo, GObject and GLib function the drawing code uses to a
// com::LazyFunction object of the same name inside namespace graphics. Each object is typed from
// the library header's own declaration and is found by library and symbol name when it is first
// called. These five constants give the library each entry is looked up in; their values come from
// build-time macros. Code in the namespace that calls, say, cairo_fill by its bare name reaches
// the lazy object rather than the linked function, so that code needs no change to defer loading.
// Entries are grouped by library, in alphabetical order within each group.
inline constexpr char kCairo[] = KESTRIN_CAIRO_SONAME;
// Pango and PangoCairo are separate libraries. The pango_cairo_* entries below name kPangoCairo
// and the plain pango_* ones name kPango; mixing them up sends the lookup to a library that may
// not export the symbol.
inline constexpr char kPango[] = KESTRIN_PANGO_SONAME;
inline constexpr char kPangoCairo[] = KESTRIN_PANGOCAIRO_SONAME;
// GObject and GLib are separate too: g_object_unref and g_type_check_instance_cast name kGObject,
// while g_free and the UTF-8 checks name kGLib.
inline constexpr char kGObject[] = KESTRIN_GOBJECT_SONAME;
inline constexpr char kGLib[] = KESTRIN_GLIB_SONAME;

// decltype(::cairo_arc) takes the exact function type from cairo's header. The leading :: is
// needed because, inside this namespace, the bare name means the object being declared. The string
// is the symbol looked up at run time and must spell the export exactly, since nothing at compile
// time checks it against the type. constinit makes every object constant-initialized, so it is set
// up before any dynamic initialization runs, whatever the order of translation units.
inline constinit com::LazyFunction<decltype(::cairo_arc)> cairo_arc{kCairo, "cairo_arc"};
// cairo_arc_negative draws in the direction of decreasing angle. It is a separate export, so it
// needs its own entry even though its type matches cairo_arc's.
inline constinit com::LazyFunction<decltype(::cairo_arc_negative)> cairo_arc_negative{
    kCairo, "cairo_arc_negative"};
inline constinit com::LazyFunction<decltype(::cairo_clip)> cairo_clip{kCairo, "cairo_clip"};
inline constinit com::LazyFunction<decltype(::cairo_close_path)> cairo_close_path{
    kCairo, "cairo_close_path"};
// cairo_create and cairo_destroy are a pair on one context. Both go through this table, so by the
// time a destroy follows a create, the library is already mapped.
inline constinit com::LazyFunction<decltype(::cairo_create)> cairo_create{kCairo, "cairo_create"};
inline constinit com::LazyFunction<decltype(::cairo_destroy)> cairo_destroy{kCairo,
                                                                            "cairo_destroy"};
inline constinit com::LazyFunction<decltype(::cairo_fill)> cairo_fill{kCairo, "cairo_fill"};
// The font-options setters below act on the cairo_font_options_t that cairo_font_options_create
// returns. Each setter is its own symbol and so needs its own entry.
inline constinit com::LazyFunction<decltype(::cairo_font_options_create)> cairo_font_options_create{
    kCairo, "cairo_font_options_create"};
inline constinit com::LazyFunction<decltype(::cairo_font_options_set_antialias)>
    cairo_font_options_set_antialias{kCairo, "cairo_font_options_set_antialias"};
inline constinit com::LazyFunction<decltype(::cairo_font_options_set_hint_metrics)>
    cairo_font_options_set_hint_metrics{kCairo, "cairo_font_options_set_hint_metrics"};
inline constinit com::LazyFunction<decltype(::cairo_font_options_set_hint_style)>
    cairo_font_options_set_hint_style{kCairo, "cairo_font_options_set_hint_style"};
// The image-surface entries describe an in-memory pixel buffer. Width, height, format and stride
// are what a reader of get_data needs to walk its rows. Stride is bytes per row and can exceed
// width times pixel size.
inline constinit com::LazyFunction<decltype(::cairo_image_surface_create)>
    cairo_image_surface_create{kCairo, "cairo_image_surface_create"};
inline constinit com::LazyFunction<decltype(::cairo_image_surface_get_data)>
    cairo_image_surface_get_data{kCairo, "cairo_image_surface_get_data"};
inline constinit com::LazyFunction<decltype(::cairo_image_surface_get_format)>
    cairo_image_surface_get_format{kCairo, "cairo_image_surface_get_format"};
inline constinit com::LazyFunction<decltype(::cairo_image_surface_get_height)>
    cairo_image_surface_get_height{kCairo, "cairo_image_surface_get_height"};
inline constinit com::LazyFunction<decltype(::cairo_image_surface_get_stride)>
    cairo_image_surface_get_stride{kCairo, "cairo_image_surface_get_stride"};
inline constinit com::LazyFunction<decltype(::cairo_image_surface_get_width)>
    cairo_image_surface_get_width{kCairo, "cairo_image_surface_get_width"};
inline constinit com::LazyFunction<decltype(::cairo_line_to)> cairo_line_to{kCairo,
                                                                            "cairo_line_to"};
// The matrix helpers only fill a cairo_matrix_t in memory, but they are still library exports, so
// calling them loads cairo like any drawing call.
inline constinit com::LazyFunction<decltype(::cairo_matrix_init_identity)>
    cairo_matrix_init_identity{kCairo, "cairo_matrix_init_identity"};
inline constinit com::LazyFunction<decltype(::cairo_matrix_init_translate)>
    cairo_matrix_init_translate{kCairo, "cairo_matrix_init_translate"};
inline constinit com::LazyFunction<decltype(::cairo_matrix_rotate)> cairo_matrix_rotate{
    kCairo, "cairo_matrix_rotate"};
inline constinit com::LazyFunction<decltype(::cairo_move_to)> cairo_move_to{kCairo,
                                                                            "cairo_move_to"};
inline constinit com::LazyFunction<decltype(::cairo_new_sub_path)> cairo_new_sub_path{
    kCairo, "cairo_new_sub_path"};
inline constinit com::LazyFunction<decltype(::cairo_paint)> cairo_paint{kCairo, "cairo_paint"};
inline constinit com::LazyFunction<decltype(::cairo_rectangle)> cairo_rectangle{kCairo,
                                                                                "cairo_rectangle"};
inline constinit com::LazyFunction<decltype(::cairo_restore)> cairo_restore{kCairo,
                                                                            "cairo_restore"};
inline constinit com::LazyFunction<decltype(::cairo_save)> cairo_save{kCairo, "cairo_save"};
inline constinit com::LazyFunction<decltype(::cairo_scale)> cairo_scale{kCairo, "cairo_scale"};
inline constinit com::LazyFunction<decltype(::cairo_set_antialias)> cairo_set_antialias{
    kCairo, "cairo_set_antialias"};
inline constinit com::LazyFunction<decltype(::cairo_set_dash)> cairo_set_dash{kCairo,
                                                                              "cairo_set_dash"};
inline constinit com::LazyFunction<decltype(::cairo_set_fill_rule)> cairo_set_fill_rule{
    kCairo, "cairo_set_fill_rule"};
inline constinit com::LazyFunction<decltype(::cairo_set_line_cap)> cairo_set_line_cap{
    kCairo, "cairo_set_line_cap"};
inline constinit com::LazyFunction<decltype(::cairo_set_line_join)> cairo_set_line_join{
    kCairo, "cairo_set_line_join"};
inline constinit com::LazyFunction<decltype(::cairo_set_line_width)> cairo_set_line_width{
    kCairo, "cairo_set_line_width"};
inline constinit com::LazyFunction<decltype(::cairo_set_matrix)> cairo_set_matrix{
    kCairo, "cairo_set_matrix"};
inline constinit com::LazyFunction<decltype(::cairo_set_operator)> cairo_set_operator{
    kCairo, "cairo_set_operator"};
inline constinit com::LazyFunction<decltype(::cairo_set_source_rgba)> cairo_set_source_rgba{
    kCairo, "cairo_set_source_rgba"};
inline constinit com::LazyFunction<decltype(::cairo_set_source_surface)> cairo_set_source_surface{
    kCairo, "cairo_set_source_surface"};
// cairo_status reports a context's error state, and cairo_surface_status does the same for a
// surface. cairo keeps the first failure and turns later calls on that object into no-ops, so one
// check after drawing covers the whole sequence.
inline constinit com::LazyFunction<decltype(::cairo_status)> cairo_status{kCairo, "cairo_status"};
inline constinit com::LazyFunction<decltype(::cairo_stroke)> cairo_stroke{kCairo, "cairo_stroke"};
inline constinit com::LazyFunction<decltype(::cairo_surface_destroy)> cairo_surface_destroy{
    kCairo, "cairo_surface_destroy"};
// cairo_surface_finish ends a surface's output, so a stream surface writes what it still holds.
// cairo_surface_flush only completes pending drawing before the pixels are read directly.
inline constinit com::LazyFunction<decltype(::cairo_surface_finish)> cairo_surface_finish{
    kCairo, "cairo_surface_finish"};
inline constinit com::LazyFunction<decltype(::cairo_surface_flush)> cairo_surface_flush{
    kCairo, "cairo_surface_flush"};
inline constinit com::LazyFunction<decltype(::cairo_surface_get_type)> cairo_surface_get_type{
    kCairo, "cairo_surface_get_type"};
// cairo_surface_reference adds a reference that cairo_surface_destroy releases; the surface is
// freed only when its count reaches zero.
inline constinit com::LazyFunction<decltype(::cairo_surface_reference)> cairo_surface_reference{
    kCairo, "cairo_surface_reference"};
inline constinit com::LazyFunction<decltype(::cairo_surface_status)> cairo_surface_status{
    kCairo, "cairo_surface_status"};
// The PNG and SVG writers both hand their bytes to a caller-given callback and are exports of the
// same cairo library, so both name kCairo. The SVG declaration comes from cairo-svg.h, which is
// included above for that reason.
inline constinit com::LazyFunction<decltype(::cairo_surface_write_to_png_stream)>
    cairo_surface_write_to_png_stream{kCairo, "cairo_surface_write_to_png_stream"};
inline constinit com::LazyFunction<decltype(::cairo_svg_surface_create_for_stream)>
    cairo_svg_surface_create_for_stream{kCairo, "cairo_svg_surface_create_for_stream"};
inline constinit com::LazyFunction<decltype(::cairo_translate)> cairo_translate{kCairo,
                                                                                "cairo_translate"};
inline constinit com::LazyFunction<decltype(::g_free)> g_free{kGLib, "g_free"};
// g_utf8_validate only checks a byte string. g_utf8_make_valid returns a newly allocated copy with
// invalid sequences replaced, and that copy must be released with g_free.
inline constinit com::LazyFunction<decltype(::g_utf8_make_valid)> g_utf8_make_valid{
    kGLib, "g_utf8_make_valid"};
inline constinit com::LazyFunction<decltype(::g_utf8_validate)> g_utf8_validate{kGLib,
                                                                                "g_utf8_validate"};
// g_object_unref drops a reference to any GObject, including Pango layouts, contexts and font
// maps.
inline constinit com::LazyFunction<decltype(::g_object_unref)> g_object_unref{kGObject,
                                                                              "g_object_unref"};
// When cast checks are on, the GLib type-cast macros call g_type_check_instance_cast by its bare
// name. Expanded inside this namespace, they therefore reach this entry.
inline constinit com::LazyFunction<decltype(::g_type_check_instance_cast)>
    g_type_check_instance_cast{kGObject, "g_type_check_instance_cast"};
// A PangoAttrList is reference-counted: pango_attr_list_new starts it at one and
// pango_attr_list_unref drops it. pango_attr_list_insert takes ownership of each attribute it is
// given, such as those from the underline and strikethrough constructors.
inline constinit com::LazyFunction<decltype(::pango_attr_list_insert)> pango_attr_list_insert{
    kPango, "pango_attr_list_insert"};
inline constinit com::LazyFunction<decltype(::pango_attr_list_new)> pango_attr_list_new{
    kPango, "pango_attr_list_new"};
inline constinit com::LazyFunction<decltype(::pango_attr_list_unref)> pango_attr_list_unref{
    kPango, "pango_attr_list_unref"};
inline constinit com::LazyFunction<decltype(::pango_attr_strikethrough_new)>
    pango_attr_strikethrough_new{kPango, "pango_attr_strikethrough_new"};
inline constinit com::LazyFunction<decltype(::pango_attr_underline_new)> pango_attr_underline_new{
    kPango, "pango_attr_underline_new"};
inline constinit com::LazyFunction<decltype(::pango_font_describe)> pango_font_describe{
    kPango, "pango_font_describe"};
// pango_font_description_free releases a description from pango_font_description_new or
// pango_font_describe. Descriptions are not GObjects, so g_object_unref does not apply to them.
inline constinit com::LazyFunction<decltype(::pango_font_description_free)>
    pango_font_description_free{kPango, "pango_font_description_free"};
inline constinit com::LazyFunction<decltype(::pango_font_description_get_family)>
    pango_font_description_get_family{kPango, "pango_font_description_get_family"};
inline constinit com::LazyFunction<decltype(::pango_font_description_new)>
    pango_font_description_new{kPango, "pango_font_description_new"};
inline constinit com::LazyFunction<decltype(::pango_font_description_set_family)>
    pango_font_description_set_family{kPango, "pango_font_description_set_family"};
// The size is in Pango units, PANGO_SCALE (1024) per point, so 12 points is 12 * 1024 = 12288.
inline constinit com::LazyFunction<decltype(::pango_font_description_set_size)>
    pango_font_description_set_size{kPango, "pango_font_description_set_size"};
inline constinit com::LazyFunction<decltype(::pango_font_description_set_style)>
    pango_font_description_set_style{kPango, "pango_font_description_set_style"};
inline constinit com::LazyFunction<decltype(::pango_font_description_set_weight)>
    pango_font_description_set_weight{kPango, "pango_font_description_set_weight"};
inline constinit com::LazyFunction<decltype(::pango_font_map_create_context)>
    pango_font_map_create_context{kPango, "pango_font_map_create_context"};
inline constinit com::LazyFunction<decltype(::pango_font_map_load_font)> pango_font_map_load_font{
    kPango, "pango_font_map_load_font"};
// The extents also come back in Pango units, so a width of 5120 is 5 device units.
inline constinit com::LazyFunction<decltype(::pango_layout_get_extents)> pango_layout_get_extents{
    kPango, "pango_layout_get_extents"};
inline constinit com::LazyFunction<decltype(::pango_layout_new)> pango_layout_new{
    kPango, "pango_layout_new"};
inline constinit com::LazyFunction<decltype(::pango_layout_set_alignment)>
    pango_layout_set_alignment{kPango, "pango_layout_set_alignment"};
inline constinit com::LazyFunction<decltype(::pango_layout_set_attributes)>
    pango_layout_set_attributes{kPango, "pango_layout_set_attributes"};
inline constinit com::LazyFunction<decltype(::pango_layout_set_font_description)>
    pango_layout_set_font_description{kPango, "pango_layout_set_font_description"};
inline constinit com::LazyFunction<decltype(::pango_layout_set_text)> pango_layout_set_text{
    kPango, "pango_layout_set_text"};
// The width is in Pango units as well. A width of -1 means no limit, so the wrap mode then has
// nothing to wrap against.
inline constinit com::LazyFunction<decltype(::pango_layout_set_width)> pango_layout_set_width{
    kPango, "pango_layout_set_width"};
inline constinit com::LazyFunction<decltype(::pango_layout_set_wrap)> pango_layout_set_wrap{
    kPango, "pango_layout_set_wrap"};
// The pango_cairo_* entries come from the library that joins Pango to cairo. It makes the font map
// and carries a cairo context's transformation and font options over to a Pango context.
inline constinit com::LazyFunction<decltype(::pango_cairo_context_set_font_options)>
    pango_cairo_context_set_font_options{kPangoCairo, "pango_cairo_context_set_font_options"};
inline constinit com::LazyFunction<decltype(::pango_cairo_context_set_resolution)>
    pango_cairo_context_set_resolution{kPangoCairo, "pango_cairo_context_set_resolution"};
// The PANGO_TYPE_CAIRO_FONT_MAP macro expands to a call of pango_cairo_font_map_get_type, so casts
// to that type also reach this entry at run time.
inline constinit com::LazyFunction<decltype(::pango_cairo_font_map_get_type)>
    pango_cairo_font_map_get_type{kPangoCairo, "pango_cairo_font_map_get_type"};
inline constinit com::LazyFunction<decltype(::pango_cairo_font_map_new)> pango_cairo_font_map_new{
    kPangoCairo, "pango_cairo_font_map_new"};
inline constinit com::LazyFunction<decltype(::pango_cairo_font_map_set_resolution)>
    pango_cairo_font_map_set_resolution{kPangoCairo, "pango_cairo_font_map_set_resolution"};
inline constinit com::LazyFunction<decltype(::pango_cairo_show_layout)> pango_cairo_show_layout{
    kPangoCairo, "pango_cairo_show_layout"};
// pango_cairo_update_context must follow any change to the cairo context's transformation before a
// layout made for it is measured or shown with pango_cairo_show_layout. Otherwise the layout keeps
// the metrics of the old transformation.
inline constinit com::LazyFunction<decltype(::pango_cairo_update_context)>
    pango_cairo_update_context{kPangoCairo, "pango_cairo_update_context"};

}  // namespace graphics
