#pragma once
// What the standby instrument tells the simulator bridge.
#include <string>
#include <string_view>

namespace ostra {

extern std::string UDP_IP;       // destination of feedback, "127.0.0.1"
extern int FEEDBACK_PORT;        // 49053 unless --feedback-port says otherwise
inline constexpr const char* REPORT_IP = "127.0.0.1";
inline constexpr int REPORT_PORT = 49006;

// Sends "{key}={value}" as one ASCII datagram to UDP_IP:FEEDBACK_PORT through one socket
// kept for the whole process. Every failure, non-ASCII text included, is swallowed.
// Called from the frame loop's thread only.
void send_feedback(std::string_view key, std::string_view value);

// Sends one report line as UTF-8 to REPORT_IP:REPORT_PORT on a socket of its own and logs
// it; false (and a console line) on a socket error.
bool send_report(std::string_view text);

}  // namespace ostra
