#pragma once
// The elements of the HSI page, one file each, in the order the page paints them. Each
// reads the model and places what hsi_geometry computes.
#include "platform/canvas.hpp"
#include "standby/model/ostra.hpp"
#include "standby/hsi/hsi_geometry.hpp"

namespace ostra::hsi {

void draw_rose(plat::Image& canvas, const Ostra& m, const Rose& r);
void draw_bearing_ring(plat::Image& canvas, const Ostra& m, const Rose& r);
void draw_track_pointer(plat::Image& canvas, const Ostra& m, const Rose& r);
void draw_heading_bug(plat::Image& canvas, const Ostra& m, const Rose& r);
void draw_heading_box(plat::Image& canvas, const Ostra& m, const Rose& r);
// The red flag that stands in for the rose when the displayed direction is unusable.
void draw_direction_flag(plat::Image& canvas, const Ostra& m, const Rose& r);
void draw_bearing_pointers(plat::Image& canvas, const Ostra& m, const Rose& r);
void draw_course_needle(plat::Image& canvas, const Ostra& m, const Rose& r);
void draw_deviation(plat::Image& canvas, const Ostra& m, const Rose& r);
void draw_centre_texts(plat::Image& canvas, const Ostra& m, const Rose& r);
void draw_corner_boxes(plat::Image& canvas, const Ostra& m);

// Fills a bug outline of the standard size with its left edge at `left`, centred on cy.
void fill_bug(plat::Image& canvas, double left, double cy, plat::Color c);

// Course shown by the needle: the OBS course while one is set.
inline double course_of(const Ostra& m) { return m.obs.value_or(m.crs); }

}  // namespace ostra::hsi
