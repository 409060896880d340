#include "portrait/navmap/fetch.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "portrait/navmap/csv.hpp"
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

// Columns the loader needs of each file; runways.csv is kept but never read, so any of its
// real columns shows that the right file came.
std::vector<std::string_view> required_columns(std::string_view file) {
  if (file == "runways.csv") return {"airport_ident"};
  return {"type", "ident", "latitude_deg", "longitude_deg"};
}

// The body goes straight to the temporary file, checked on the way: the size cap, the
// header row, and where the last record ends.
struct Sink {
  std::ofstream out;
  std::uintmax_t bytes = 0, limit = 0;
  bool over_limit = false;
  std::string head;            // the text up to the end of the header row
  bool head_done = false;
  CsvBoundaries bounds;
  char last = '\0';
};

size_t write_body(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t len = size * n;
  if (sink->bytes + len > sink->limit) {
    sink->over_limit = true;
    return 0;   // makes the transfer fail with a write error
  }
  const std::string_view piece(data, len);
  const size_t cut = sink->bounds.feed(piece);
  if (!sink->head_done) {
    sink->head.append(piece.substr(0, cut == std::string_view::npos ? piece.size() : cut));
    sink->head_done = cut != std::string_view::npos || sink->head.size() > 65536;
  }
  sink->out.write(data, std::streamsize(len));
  if (!sink->out) return 0;
  sink->bytes += len;
  if (len > 0) sink->last = data[len - 1];
  return len;
}

// What a whole download of the file looks like: the header names the columns the loader
// reads, and the text ends with a complete record. A transfer cut short without a length
// would otherwise be kept as if complete, and existing files are never fetched again.
std::optional<std::string> check_whole_csv(std::string_view file, const Sink& sink) {
  CsvReader reader(sink.head);
  const auto names = reader.next();
  if (!names) return std::string("empty reply");
  const CsvHeader header(*names);
  for (std::string_view col : required_columns(file))
    if (!header.find(col)) return "not the expected CSV (no " + std::string(col) + " column)";
  if (sink.bounds.in_quotes() || (sink.last != '\n' && sink.last != '\r'))
    return std::string("incomplete: the last line is cut short");
  return std::nullopt;
}

struct Outcome {
  std::optional<std::string> error;
  bool timed_out = false;
  std::uintmax_t bytes = 0;
};

// GETs the file into `part` and checks it; on any failure the part file is removed.
Outcome fetch_into(const std::string& url, const fs::path& part, std::string_view file, const FetchSettings& s) {
  static std::once_flag global;
  std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  Outcome o;
  Sink sink;
  sink.limit = s.max_bytes;
  sink.out.open(part, std::ios::binary | std::ios::trunc);
  std::unique_ptr<CURL, CurlCloser> curl(curl_easy_init());
  if (!sink.out) {
    o.error = "cannot write " + part.string();
  } else if (!curl) {
    o.error = "cannot start the HTTP client";
  } else {
    char errbuf[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Vantrel-Pelion/1.0");
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(s.timeout.count()));
    // A server that accepts and never answers gives up within these, not the whole time-out.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(s.connect_timeout, s.timeout).count()));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(std::max<long long>(1, s.stall_timeout.count() / 1000)));
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);   // an HTTP error status is a failure
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    if (!s.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, s.ca_file.c_str());
    const CURLcode rc = curl_easy_perform(c);
    if (sink.over_limit) {
      o.error = "larger than " + std::to_string(s.max_bytes / (1024 * 1024)) + " MB, far more than any real file";
    } else if (rc != CURLE_OK) {
      o.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
      o.timed_out = rc == CURLE_OPERATION_TIMEDOUT;
    } else {
      sink.out.close();
      if (!sink.out) o.error = "cannot write " + part.string();
      else o.error = check_whole_csv(file, sink);
    }
  }
  o.bytes = sink.bytes;
  if (sink.out.is_open()) sink.out.close();
  if (o.error) {
    std::error_code ec;
    fs::remove(part, ec);
  }
  return o;
}

// Fetches one file; true when the server timed out (the others would only wait as long).
bool fetch_one(std::string_view file, const FetchSettings& s) {
  const fs::path target = s.dir / fs::path(file);
  const fs::path part = fs::path(target).concat(".part");
  std::cout << "[NavData] Downloading " << file << "..." << std::endl;
  Outcome o = fetch_into(navdata_url(s.base_url, file), part, file, s);
  if (!o.error) {
    std::error_code ec;
    fs::rename(part, target, ec);
    if (ec) {
      o.error = "cannot rename " + part.string() + ": " + ec.message();
      fs::remove(part, ec);
    }
  }
  if (o.error) {
    std::cout << "[NavData] Failed to download " << file << ": " << *o.error << std::endl;
    return o.timed_out;
  }
  std::cout << "[NavData] " << file << " saved (" << o.bytes / 1024 << " KB)" << std::endl;
  return false;
}

}  // namespace

void download_ourairports_data(const FetchSettings& s) {
  std::error_code ec;
  fs::create_directories(s.dir, ec);   // a failure shows up as a write error per file
  bool server_timed_out = false;
  for (std::string_view file : OURAIRPORTS_FILES) {
    if (fs::exists(s.dir / fs::path(file), ec)) {
      std::cout << "[NavData] " << file << " already exists, skipping." << std::endl;
      continue;
    }
    // After one time-out the others would only keep the start waiting as long again.
    if (server_timed_out) {
      std::cout << "[NavData] Not downloading " << file << ": the server timed out." << std::endl;
      continue;
    }
    server_timed_out = fetch_one(file, s);
  }
}

}  // namespace pelion
