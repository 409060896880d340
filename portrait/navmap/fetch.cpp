#include "portrait/navmap/fetch.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/atomic_file.hpp"
#include "platform/console.hpp"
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

// The body goes straight to the file's temporary, checked on the way: the size cap, the
// header row, and where the last record ends.
struct Sink {
  plat::AtomicFile* out = nullptr;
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
  if (!sink->out->write(data, len)) return 0;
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

// GETs the file and checks it; only then is it put in place under `target`, whole. On any
// failure nothing is left under that name or beside it.
Outcome fetch_into(const std::string& url, const fs::path& target, std::string_view file, const FetchSettings& s) {
  static std::once_flag global;
  std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  Outcome o;
  const std::u8string name = target.u8string();
  plat::AtomicFile out(std::string(name.begin(), name.end()));
  Sink sink;
  sink.out = &out;
  sink.limit = s.max_bytes;
  std::unique_ptr<CURL, CurlCloser> curl(curl_easy_init());
  if (!out.ok()) {
    o.error = out.error();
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
    } else if (!out.ok()) {
      o.error = out.error();
    } else if (rc != CURLE_OK) {
      o.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
      o.timed_out = rc == CURLE_OPERATION_TIMEDOUT;
    } else {
      o.error = check_whole_csv(file, sink);
      if (!o.error && !out.commit()) o.error = out.error();
    }
  }
  o.bytes = sink.bytes;
  return o;   // an uncommitted temporary goes with `out`
}

// Fetches one file; true when the server timed out (the others would only wait as long).
bool fetch_one(std::string_view file, const FetchSettings& s) {
  const fs::path target = s.dir / fs::path(file);
  plat::console_line("[NavData] Downloading " + std::string(file) + "...");
  const Outcome o = fetch_into(navdata_url(s.base_url, file), target, file, s);
  if (o.error) {
    plat::console_line("[NavData] Failed to download " + std::string(file) + ": " + *o.error);
    return o.timed_out;
  }
  plat::console_line("[NavData] " + std::string(file) + " saved (" + std::to_string(o.bytes / 1024) + " KB)");
  return false;
}

}  // namespace

void download_ourairports_data(const FetchSettings& s) {
  std::error_code ec;
  fs::create_directories(s.dir, ec);   // a failure shows up as a write error per file
  bool server_timed_out = false;
  for (std::string_view file : OURAIRPORTS_FILES) {
    if (fs::exists(s.dir / fs::path(file), ec)) {
      plat::console_line("[NavData] " + std::string(file) + " already exists, skipping.");
      continue;
    }
    // After one time-out the others would only keep the start waiting as long again.
    if (server_timed_out) {
      plat::console_line("[NavData] Not downloading " + std::string(file) + ": the server timed out.");
      continue;
    }
    server_timed_out = fetch_one(file, s);
  }
}

}  // namespace pelion
