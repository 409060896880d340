#pragma once
// Fetching the OurAirports files that are missing from the nav data folder over HTTPS.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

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
  std::string ca_file;                          // extra trusted certificate (PEM); empty: system store
};
// The program's settings: the folder beside the executable, the base address from
// NAVDATA_URL_ENV when set and not empty, else NAVDATA_BASE_URL.
FetchSettings default_fetch_settings();

// base + "ourairports-data/" + file, with one "/" after the base.
std::string navdata_url(std::string_view base, std::string_view file);

// Fetches each file of OURAIRPORTS_FILES that is not in the folder yet, reporting on the
// console only. A body is written beside its target under a temporary name and renamed
// into place only when it arrived whole with a success status, so a broken transfer never
// leaves a truncated file that later runs would take as complete.
void download_ourairports_data(const FetchSettings& settings = default_fetch_settings());

}  // namespace pelion
