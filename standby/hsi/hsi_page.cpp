// The HSI page; its elements arrive one file each.
#include "standby/core/ostra.hpp"

namespace ostra {

void Ostra::draw_hsi(plat::Image&) {}

}  // namespace ostra
