#include "standby/app/net_settings.hpp"

#include "platform/udp.hpp"

namespace ostra {

namespace {

template <class T>
plat::Parsed<T> refused(std::string why) {
  plat::Parsed<T> p;
  p.error = std::move(why);
  return p;
}

}  // namespace

plat::Parsed<NetChoice> net_choice_from_config(const Value& cfg, const std::string& file) {
  plat::Parsed<NetChoice> out;
  NetChoice c;
  c.file = file;
  if (!cfg.is_object()) {
    out.value = c;
    return out;
  }
  const auto text = [&](const char* key, std::optional<std::string>& into) {
    const auto it = cfg.find(key);
    if (it == cfg.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    into = it->get<std::string>();
    return true;
  };
  for (const auto& [key, into] : {std::pair{"listen", &c.listen}, std::pair{"feedback_to", &c.feedback_to},
                                  std::pair{"report_to", &c.report_to}}) {
    if (!text(key, *into)) return refused<NetChoice>(std::string("key \"") + key + "\" must be a text");
  }
  if (const auto it = cfg.find("allow"); it != cfg.end() && !it->is_null()) {
    const auto bad = refused<NetChoice>("key \"allow\" must be a text or a list of texts");
    if (it->is_string()) {
      c.allow.push_back(it->get<std::string>());
    } else if (it->is_array()) {
      for (const auto& e : *it) {
        if (!e.is_string()) return bad;
        c.allow.push_back(e.get<std::string>());
      }
    } else {
      return bad;
    }
  }
  for (const char* key : {"listen", "allow", "feedback_to", "report_to"})
    if (const auto it = cfg.find(key); it != cfg.end() && !it->is_null()) c.from_file.insert(key);
  out.value = std::move(c);
  return out;
}

NetChoice overlay(NetChoice file, const NetChoice& cl) {
  const auto take = [&file](auto& into, const auto& given, bool any, const char* key) {
    if (!any) return;
    into = given;
    file.from_file.erase(key);
  };
  take(file.listen, cl.listen, cl.listen.has_value(), "listen");
  take(file.allow, cl.allow, !cl.allow.empty(), "allow");
  take(file.feedback_to, cl.feedback_to, cl.feedback_to.has_value(), "feedback_to");
  take(file.report_to, cl.report_to, cl.report_to.has_value(), "report_to");
  return file;
}

std::optional<plat::Ipv4> NetSettings::send_from() const {
  if (listen.ip.is_any() || listen.ip == plat::Ipv4::loopback()) return std::nullopt;
  return listen.ip;
}

plat::Parsed<NetSettings> resolve_net(const NetChoice& c, int feedback_port) {
  // Where a value came from, as the error names it: the option, or the file's key.
  const auto from = [&c](const char* key, const char* option) {
    if (!c.from_file.count(key)) return std::string(option);
    return (c.file.empty() ? std::string("the unit file") : c.file) + ", key \"" + key + "\"";
  };
  NetSettings s;
  if (c.listen) {
    const auto ip = plat::parse_ipv4(*c.listen);
    if (!ip) return refused<NetSettings>(from("listen", "--listen") + ": " + ip.error);
    s.listen.ip = *ip;
  }
  const auto allow = plat::parse_allow_list(c.allow);
  if (!allow) return refused<NetSettings>(from("allow", "--allow") + ": " + allow.error);
  s.listen.allow = *allow;
  if (const auto why = plat::listen_refusal(s.listen)) return refused<NetSettings>(*why);
  if (c.feedback_to) {
    const auto to = plat::resolve_endpoint(*c.feedback_to, feedback_port > 0 && feedback_port <= 65535 ? static_cast<uint16_t>(feedback_port) : 0);
    if (!to) return refused<NetSettings>(from("feedback_to", "--feedback-to") + ": " + to.error);
    s.feedback_to = *to;
  }
  if (c.report_to) {
    const auto to = plat::resolve_endpoint(*c.report_to, s.report_to.port);
    if (!to) return refused<NetSettings>(from("report_to", "--report-to") + ": " + to.error);
    s.report_to = *to;
  }
  plat::Parsed<NetSettings> out;
  out.value = std::move(s);
  return out;
}

}  // namespace ostra
