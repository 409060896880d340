#pragma once
// Where the standby instrument listens, whom it takes datagrams from and where it sends its
// feedback and reports: the command line over the unit file's keys over today's defaults.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/net_address.hpp"
#include "platform/sender_filter.hpp"
#include "standby/model/value.hpp"

namespace ostra {

// The settings as written, before they are checked.
struct NetChoice {
  std::optional<std::string> listen;
  std::vector<std::string> allow;
  std::optional<std::string> feedback_to;
  std::optional<std::string> report_to;
  // The keys whose value came from the unit file (named so, not as an option, in errors),
  // and that file's name.
  std::set<std::string> from_file;
  std::string file;
};

// The unit file's keys; "allow" is a text or an array of texts. A key of the wrong kind is
// an error, as a typo there must not quietly open or close the instrument.
plat::Parsed<NetChoice> net_choice_from_config(const Value& cfg, const std::string& file = {});
// Every field the command line gives replaces the file's.
NetChoice overlay(NetChoice file, const NetChoice& command_line);

struct NetSettings {
  plat::ListenSettings listen;
  std::optional<plat::Endpoint> feedback_to;   // unset: 127.0.0.1 and --feedback-port
  plat::Endpoint report_to{plat::Ipv4::loopback(), 49006};
  // The address sends leave from: the listening address when it is one of this computer's
  // own other than 127.0.0.1, so a bridge's allow list sees the address it was told.
  std::optional<plat::Ipv4> send_from() const;
};

// Checks and resolves the choice (names once, here). A destination without a port gets
// today's (feedback_port, 49006). The error names the option and says what to change; a
// listener beyond loopback without an allow list is refused.
plat::Parsed<NetSettings> resolve_net(const NetChoice& c, int feedback_port);

}  // namespace ostra
