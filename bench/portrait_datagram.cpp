// Parse time of one datagram at the size limit: a typical mix of state keys, and one made
// of distinct unknown keys (the case a quadratic merge would make a hundred times slower).
#include <benchmark/benchmark.h>

#include <string>

#include "portrait/link/listener.hpp"

namespace {

using namespace pelion;

std::string fill_datagram(bool distinct) {
  std::string d;
  for (int i = 0; d.size() < MAX_DATAGRAM - 32; ++i)
    d += (distinct ? "u" + std::to_string(i) : std::string(i % 2 ? "alt" : "current_ias")) + "=" +
         std::to_string(i) + "|";
  return d;
}

void BM_ParseDatagram(benchmark::State& bs, bool distinct) {
  const std::string d = fill_datagram(distinct);
  for (auto _ : bs) benchmark::DoNotOptimize(parse_datagram(d));
  bs.SetLabel(std::to_string(d.size()) + " bytes");
}

BENCHMARK_CAPTURE(BM_ParseDatagram, repeated_keys, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ParseDatagram, distinct_unknown_keys, true)->Unit(benchmark::kMicrosecond);

}  // namespace
