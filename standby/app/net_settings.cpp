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

plat::Parsed<NetChoice> net_choice_from_config(const Value& cfg) {
  plat::Parsed<NetChoice> out;
  NetChoice c;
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
  out.value = std::move(c);
  return out;
}

NetChoice overlay(NetChoice file, const NetChoice& cl) {
  if (cl.listen) file.listen = cl.listen;
  if (!cl.allow.empty()) file.allow = cl.allow;
  if (cl.feedback_to) file.feedback_to = cl.feedback_to;
  if (cl.report_to) file.report_to = cl.report_to;
  return file;
}

std::optional<plat::Ipv4> NetSettings::send_from() const {
  if (listen.ip.is_any() || listen.ip == plat::Ipv4::loopback()) return std::nullopt;
  return listen.ip;
}

plat::Parsed<NetSettings> resolve_net(const NetChoice& c, int feedback_port) {
  NetSettings s;
  if (c.listen) {
    const auto ip = plat::parse_ipv4(*c.listen);
    if (!ip) return refused<NetSettings>("--listen: " + ip.error);
    s.listen.ip = *ip;
  }
  const auto allow = plat::parse_allow_list(c.allow);
  if (!allow) return refused<NetSettings>("--allow: " + allow.error);
  s.listen.allow = *allow;
  if (const auto why = plat::listen_refusal(s.listen)) return refused<NetSettings>(*why);
  if (c.feedback_to) {
    const auto to = plat::resolve_endpoint(*c.feedback_to, feedback_port > 0 && feedback_port <= 65535 ? static_cast<uint16_t>(feedback_port) : 0);
    if (!to) return refused<NetSettings>("--feedback-to: " + to.error);
    s.feedback_to = *to;
  }
  if (c.report_to) {
    const auto to = plat::resolve_endpoint(*c.report_to, s.report_to.port);
    if (!to) return refused<NetSettings>("--report-to: " + to.error);
    s.report_to = *to;
  }
  plat::Parsed<NetSettings> out;
  out.value = std::move(s);
  return out;
}

}  // namespace ostra
