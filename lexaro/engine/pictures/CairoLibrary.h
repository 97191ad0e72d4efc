#pragma once

#include <cairo.h>

namespace lexaro {

// Every Cairo function the engine calls, with the library's own signature.
#define LEXARO_CAIRO_FUNCTIONS(X)                                                                   \
    X(clip) X(close_path) X(create) X(destroy) X(get_source) X(image_surface_create)                 \
    X(image_surface_create_from_png) X(image_surface_get_data) X(image_surface_get_format)           \
    X(image_surface_get_height) X(image_surface_get_stride) X(image_surface_get_width) X(line_to)    \
    X(matrix_init) X(mesh_pattern_begin_patch) X(mesh_pattern_curve_to) X(mesh_pattern_end_patch)    \
    X(mesh_pattern_line_to) X(mesh_pattern_move_to) X(mesh_pattern_set_corner_color_rgb) X(move_to)  \
    X(new_path) X(paint) X(pattern_add_color_stop_rgb) X(pattern_create_for_surface)                 \
    X(pattern_create_linear) X(pattern_create_mesh) X(pattern_create_radial) X(pattern_destroy)      \
    X(pattern_set_extend) X(pattern_set_filter) X(rectangle) X(restore) X(save) X(scale)             \
    X(set_fill_rule) X(set_operator) X(set_source) X(set_source_rgb) X(set_source_surface)           \
    X(surface_destroy) X(surface_flush) X(surface_mark_dirty) X(surface_status)                      \
    X(surface_write_to_png) X(transform) X(translate)

// Cairo, loaded when a picture first needs it: linking it would cost every
// process start its X11, xcb and pixman libraries, and most documents never
// draw a picture. Members are the functions without their "cairo_" prefix.
struct CairoLibrary {
#define LEXARO_CAIRO_MEMBER(name) decltype(&::cairo_##name) name = nullptr;
    LEXARO_CAIRO_FUNCTIONS(LEXARO_CAIRO_MEMBER)
#undef LEXARO_CAIRO_MEMBER
};

// Opens the shared library and fills every member; false, with the table
// untouched, when the library or one of its functions is missing.
bool OpenCairoLibrary(const char* soname, CairoLibrary& table);

constexpr const char kCairoLibraryName[] = "libcairo.so.2";

// Loads the library once per process (thread-safe; the first call's name
// counts); null when it cannot be loaded, and then every picture that needs
// Cairo fails as an undecodable one does.
const CairoLibrary* LoadCairo(const char* soname = kCairoLibraryName);

// The loaded library. Only for code that holds a Cairo object: each one comes
// from a surface made after LoadCairo() succeeded.
const CairoLibrary& Cairo();

}  // namespace lexaro
