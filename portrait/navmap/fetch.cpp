#include "portrait/navmap/fetch.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "portrait/navmap/navdata.hpp"

namespace pelion {

namespace fs = std::filesystem;

FetchSettings default_fetch_settings() {
  FetchSettings s;
  s.dir = ourairports_dir();
  if (const char* env = std::getenv(NAVDATA_URL_ENV); env && *env) s.base_url = env;
  return s;
}

std::string navdata_url(std::string_view base, std::string_view file) {
  std::string url(base);
  if (url.empty() || url.back() != '/') url.push_back('/');
  return url + "ourairports-data/" + std::string(file);
}

namespace {

struct CurlCloser {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

size_t append_body(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

// The whole body of a successful GET, or the error's text.
struct Download {
  std::string body;
  std::optional<std::string> error;
};

Download http_get(const std::string& url, const FetchSettings& s) {
  static std::once_flag global;
  std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  Download d;
  std::unique_ptr<CURL, CurlCloser> curl(curl_easy_init());
  if (!curl) return {{}, "cannot start the HTTP client"};
  char errbuf[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Vantrel-Pelion/1.0");
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(s.timeout.count()));
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);   // an HTTP error status is a failure
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &d.body);
  if (!s.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, s.ca_file.c_str());
  const CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) d.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
  return d;
}

// Writes the body under a temporary name beside the target, then renames it into place.
std::optional<std::string> write_whole(const fs::path& target, const std::string& body) {
  const fs::path part = fs::path(target).concat(".part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (out) out.write(body.data(), std::streamsize(body.size()));
    if (out) out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(part, ec);
      return "cannot write " + part.string();
    }
  }
  std::error_code ec;
  fs::rename(part, target, ec);
  if (ec) {
    fs::remove(part, ec);
    return "cannot rename " + part.string() + ": " + ec.message();
  }
  return std::nullopt;
}

void fetch_one(std::string_view file, const FetchSettings& s) {
  const fs::path target = s.dir / fs::path(file);
  std::cout << "[NavData] Downloading " << file << "..." << std::endl;
  Download d = http_get(navdata_url(s.base_url, file), s);
  if (!d.error) d.error = write_whole(target, d.body);
  if (d.error) {
    std::cout << "[NavData] Failed to download " << file << ": " << *d.error << std::endl;
    return;
  }
  std::cout << "[NavData] " << file << " saved (" << d.body.size() / 1024 << " KB)" << std::endl;
}

}  // namespace

void download_ourairports_data(const FetchSettings& s) {
  std::error_code ec;
  fs::create_directories(s.dir, ec);   // a failure shows up as a write error per file
  for (std::string_view file : OURAIRPORTS_FILES) {
    if (fs::exists(s.dir / fs::path(file), ec)) {
      std::cout << "[NavData] " << file << " already exists, skipping." << std::endl;
      continue;
    }
    fetch_one(file, s);
  }
}

}  // namespace pelion
