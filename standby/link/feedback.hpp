#pragma once
// What the standby instrument tells the simulator bridge.
#include <optional>
#include <string>
#include <string_view>

#include "platform/net_address.hpp"

namespace ostra {

extern std::string UDP_IP;       // destination of feedback, "127.0.0.1"
extern int FEEDBACK_PORT;        // 49053 unless --feedback-port says otherwise
inline constexpr const char* REPORT_IP = "127.0.0.1";
inline constexpr int REPORT_PORT = 49006;

// Where a cockpit on several computers sends instead: feedback to FEEDBACK_TO when set
// (else UDP_IP:FEEDBACK_PORT), reports to REPORT_TO. Both come from the settings, never
// from a datagram's sender. Set before the first send.
extern std::optional<plat::Endpoint> FEEDBACK_TO;
extern plat::Endpoint REPORT_TO;
// The local address both leave from when the instrument listens on one address of its
// own (so the bridge's allow list sees that address); unset, the system picks it.
extern std::optional<plat::Ipv4> SEND_FROM;

// Whether feedback and report lines end in the unit (";UNIT=A"): only when the unit was
// named or the instrument is set up for a cockpit on several computers, so a single-computer
// cockpit keeps the plain "KEY=VALUE" lines. Readers of the first pair (or of the report's
// fields) are unaffected either way.
extern bool TAG_UNIT;
std::string unit_field();

// Sends "{key}={value}" (and the unit field) as one ASCII datagram to the feedback destination
// through one socket kept for the whole process. Every failure, non-ASCII text included,
// is swallowed. Called from the frame loop's thread only.
void send_feedback(std::string_view key, std::string_view value);

// Sends one report line, with the unit field added, as UTF-8 to REPORT_TO on a socket of
// its own and logs it; false (and a console line) on a socket error.
bool send_report(std::string_view text);

}  // namespace ostra
