#pragma once
// Fetching the OurAirports files that are missing from the nav data folder over HTTPS.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "portrait/navmap/navdata.hpp"

namespace pelion {

// A public HTTPS mirror of the OurAirports data set; each file lies under
// "ourairports-data/" below it.
inline constexpr std::string_view NAVDATA_BASE_URL = "https://davidmegginson.github.io/";
// Environment variable that replaces the base address (a local mirror, or an address that
// cannot answer, for runs that must stay off the network).
inline constexpr const char* NAVDATA_URL_ENV = "PELION_NAVDATA_URL";

struct FetchSettings {
  std::string base_url{NAVDATA_BASE_URL};
  std::filesystem::path dir;                    // the nav data folder
  std::chrono::milliseconds timeout{30'000};    // whole request, connection included
  std::chrono::milliseconds connect_timeout{5'000};  // connection and TLS handshake
  std::chrono::milliseconds stall_timeout{10'000};   // no byte at all for this long
  std::uintmax_t max_bytes = MAX_NAVDATA_FILE_BYTES;  // a longer body is aborted
  std::string ca_file;                          // extra trusted certificate (PEM); empty: system store
};
// The program's settings: the folder beside the executable, the base address from
// NAVDATA_URL_ENV when set and not empty, else NAVDATA_BASE_URL.
FetchSettings default_fetch_settings();

// base + "ourairports-data/" + file, with one "/" after the base.
std::string navdata_url(std::string_view base, std::string_view file);

// Fetches each file of OURAIRPORTS_FILES that is not in the folder yet, reporting on the
// console only (non-blocking). A body is streamed beside its target under a temporary name
// of its own (the platform's atomic file) and renamed into place, flushed to disk, only
// when it arrived with a success status, within max_bytes, and as a whole CSV (the header
// the loader needs, a complete last record), so a broken transfer or a full disk never
// leaves a truncated file that later runs would take as complete. After a time-out the
// remaining files are not tried, so an unanswering server delays the start only once.
void download_ourairports_data(const FetchSettings& settings = default_fetch_settings());

}  // namespace pelion
