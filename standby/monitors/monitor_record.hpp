#pragma once
// The standby instrument names the platform's monitor record in its own namespace.
#include "platform/monitors/monitor_record.hpp"

namespace ostra {
using MonitorRecord = plat::MonitorRecord;
}  // namespace ostra
