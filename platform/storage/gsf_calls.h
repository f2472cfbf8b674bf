// The functions of libgsf and GLib that the compound-file reader and writer call, each loaded
// with its library at its first call (com/lazy_library.h): a program that opens no compound file
// maps none of them. Included after the libraries' own headers; the names stand in for theirs
// inside namespace storage.
#pragma once

#include <gsf/gsf-input-impl.h>
#include <gsf/gsf.h>

#include "com/lazy_library.h"

namespace storage {

// Library names come from build-time macros. Each wrapper below pairs one of them with a symbol
// name.
inline constexpr char kGsf[] = KESTRIN_GSF_SONAME;
inline constexpr char kGObject[] = KESTRIN_GOBJECT_SONAME;
inline constexpr char kGLib[] = KESTRIN_GLIB_SONAME;

// decltype of the library's own declaration gives each wrapper that exact signature, so calls
// through it are checked against the headers. constinit requires constant initialization, so the
// wrappers exist before any dynamic initializer could call them. Being inline, each is a single
// object across all translation units.
inline constinit com::LazyFunction<decltype(::g_error_free)> g_error_free{kGLib, "g_error_free"};
inline constinit com::LazyFunction<decltype(::g_log_set_handler)> g_log_set_handler{
    kGLib, "g_log_set_handler"};
// Unqualified calls made inside namespace storage, whether written out or coming from a macro's
// expansion, find these names before the global declarations.
inline constinit com::LazyFunction<decltype(::g_object_new_with_properties)>
    g_object_new_with_properties{kGObject, "g_object_new_with_properties"};
inline constinit com::LazyFunction<decltype(::g_object_unref)> g_object_unref{kGObject,
                                                                              "g_object_unref"};
inline constinit com::LazyFunction<decltype(::g_type_check_class_cast)> g_type_check_class_cast{
    kGObject, "g_type_check_class_cast"};
inline constinit com::LazyFunction<decltype(::g_type_check_instance_cast)>
    g_type_check_instance_cast{kGObject, "g_type_check_instance_cast"};
// Parent-class lookup and static type registration are what defining a GObject subclass needs, the
// kind gsf-input-impl.h, included above, supports for inputs.
inline constinit com::LazyFunction<decltype(::g_type_class_peek_parent)> g_type_class_peek_parent{
    kGObject, "g_type_class_peek_parent"};
inline constinit com::LazyFunction<decltype(::g_type_register_static_simple)>
    g_type_register_static_simple{kGObject, "g_type_register_static_simple"};
inline constinit com::LazyFunction<decltype(::gsf_infile_child_by_index)> gsf_infile_child_by_index{
    kGsf, "gsf_infile_child_by_index"};
inline constinit com::LazyFunction<decltype(::gsf_infile_get_type)> gsf_infile_get_type{
    kGsf, "gsf_infile_get_type"};
// The reader and writer both handle class ids, matching the class id each storage carries in the
// tests' dumps.
inline constinit com::LazyFunction<decltype(::gsf_infile_msole_get_class_id)>
    gsf_infile_msole_get_class_id{kGsf, "gsf_infile_msole_get_class_id"};
inline constinit com::LazyFunction<decltype(::gsf_infile_msole_get_type)> gsf_infile_msole_get_type{
    kGsf, "gsf_infile_msole_get_type"};
inline constinit com::LazyFunction<decltype(::gsf_infile_msole_new)> gsf_infile_msole_new{
    kGsf, "gsf_infile_msole_new"};
inline constinit com::LazyFunction<decltype(::gsf_infile_num_children)> gsf_infile_num_children{
    kGsf, "gsf_infile_num_children"};
// Library setup call, loaded on first use like the rest.
inline constinit com::LazyFunction<decltype(::gsf_init)> gsf_init{kGsf, "gsf_init"};
inline constinit com::LazyFunction<decltype(::gsf_input_get_type)> gsf_input_get_type{
    kGsf, "gsf_input_get_type"};
inline constinit com::LazyFunction<decltype(::gsf_input_name)> gsf_input_name{kGsf,
                                                                              "gsf_input_name"};
inline constinit com::LazyFunction<decltype(::gsf_input_read)> gsf_input_read{kGsf,
                                                                              "gsf_input_read"};
inline constinit com::LazyFunction<decltype(::gsf_input_seek)> gsf_input_seek{kGsf,
                                                                              "gsf_input_seek"};
inline constinit com::LazyFunction<decltype(::gsf_input_set_size)> gsf_input_set_size{
    kGsf, "gsf_input_set_size"};
inline constinit com::LazyFunction<decltype(::gsf_input_size)> gsf_input_size{kGsf,
                                                                              "gsf_input_size"};
inline constinit com::LazyFunction<decltype(::gsf_outfile_get_type)> gsf_outfile_get_type{
    kGsf, "gsf_outfile_get_type"};
inline constinit com::LazyFunction<decltype(::gsf_outfile_msole_get_type)>
    gsf_outfile_msole_get_type{kGsf, "gsf_outfile_msole_get_type"};
inline constinit com::LazyFunction<decltype(::gsf_outfile_msole_new)> gsf_outfile_msole_new{
    kGsf, "gsf_outfile_msole_new"};
inline constinit com::LazyFunction<decltype(::gsf_outfile_msole_set_class_id)>
    gsf_outfile_msole_set_class_id{kGsf, "gsf_outfile_msole_set_class_id"};
inline constinit com::LazyFunction<decltype(::gsf_outfile_new_child)> gsf_outfile_new_child{
    kGsf, "gsf_outfile_new_child"};
inline constinit com::LazyFunction<decltype(::gsf_output_close)> gsf_output_close{
    kGsf, "gsf_output_close"};
// Lets the writer learn why an output failed. SaveReplacing may then ask the file itself for a
// more precise reason.
inline constinit com::LazyFunction<decltype(::gsf_output_error)> gsf_output_error{
    kGsf, "gsf_output_error"};
inline constinit com::LazyFunction<decltype(::gsf_output_get_type)> gsf_output_get_type{
    kGsf, "gsf_output_get_type"};
inline constinit com::LazyFunction<decltype(::gsf_output_is_closed)> gsf_output_is_closed{
    kGsf, "gsf_output_is_closed"};
inline constinit com::LazyFunction<decltype(::gsf_output_size)> gsf_output_size{kGsf,
                                                                                "gsf_output_size"};
// Wraps a stdio stream, the kind of output SaveReplacing passes to WriteCompoundFile.
inline constinit com::LazyFunction<decltype(::gsf_output_stdio_new_FILE)> gsf_output_stdio_new_FILE{
    kGsf, "gsf_output_stdio_new_FILE"};
inline constinit com::LazyFunction<decltype(::gsf_output_write)> gsf_output_write{
    kGsf, "gsf_output_write"};

}  // namespace storage
