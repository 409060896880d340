#pragma once
// Whole-number command-line options read as plain decimal. CLI11 on its own takes C-style
// prefixes, so "--port 050131" would be octal and "--port 0x10" sixteen.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <string>

namespace plat {

// Accepts an optional sign and decimal digits only; leading zeros are dropped so the
// number is not read as octal afterwards. Anything else is a wrong-type error.
inline CLI::Validator decimal_integer() {
  return CLI::Validator(
      [](std::string& s) -> std::string {
        std::string sign;
        std::string digits = s;
        if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
          sign = digits.substr(0, 1);
          digits.erase(0, 1);
        }
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
          return "'" + s + "' is not a decimal whole number";
        const auto first = digits.find_first_not_of('0');
        s = sign + (first == std::string::npos ? "0" : digits.substr(first));
        return {};
      },
      "", "DECIMAL");
}

// A real number that is finite: "nan", "inf" and 1e999 are wrong-type errors, as no
// setting can use them and a clamp lets NaN through.
inline CLI::Validator finite_number() {
  return CLI::Validator(
      [](std::string& s) -> std::string {
        double v = 0;
        const char* end = s.data() + s.size();
        const char* begin = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
        const auto r = std::from_chars(begin, end, v);
        if (s.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
          return "'" + s + "' is not a finite number";
        return {};
      },
      "", "NUMBER");
}

}  // namespace plat
