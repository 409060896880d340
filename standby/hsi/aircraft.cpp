// Plan-view aircraft silhouette at the rose centre.
#include <algorithm>

#include "standby/layout/layout.hpp"
#include "standby/model/ostra.hpp"

namespace ostra {

const std::vector<plat::PointF> Ostra::AC_OUTLINE_N = {
    {0.001, -1.0},    {-0.021, -0.983}, {-0.021, -0.754}, {-0.109, -0.637}, {-0.177, -0.5},
    {-0.219, -0.357}, {-0.233, -0.211}, {-0.942, 0.181},  {-0.997, 0.26},   {-0.989, 0.356},
    {-0.949, 0.404},  {-0.218, 0.216},  {-0.173, 0.612},  {-0.443, 0.813},  {-0.46, 0.915},
    {-0.446, 0.988},  {-0.429, 0.999},  {-0.088, 0.868},  {-0.01, 0.956},   {0.021, 0.95},
    {0.086, 0.868},   {0.413, 0.999},   {0.444, 0.992},   {0.461, 0.882},   {0.439, 0.807},
    {0.173, 0.613},   {0.22, 0.215},    {0.943, 0.403},   {0.973, 0.394},   {0.995, 0.333},
    {0.994, 0.248},   {0.947, 0.184},   {0.233, -0.211},  {0.219, -0.355},  {0.177, -0.499},
    {0.109, -0.636},  {0.021, -0.754},  {0.021, -0.986},  {0.001, -1.0},
};

void Ostra::_draw_aircraft_plan(plat::Image& canvas, double cx, double cy, double half_w, double half_h,
                                plat::Color colour) const {
  std::vector<plat::PointF> pts;
  pts.reserve(AC_OUTLINE_N.size());
  for (const auto& p : AC_OUTLINE_N) pts.push_back({cx + SF(p.x * half_w), cy + SF(p.y * half_h)});
  canvas.polygon(pts, colour);
  canvas.polygon_outline(pts, BLACK, std::max(1, S(1)));
}

}  // namespace ostra
