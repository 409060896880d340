// Nav data: the CSV reader, the loader's dropping rules on small files and on the real
// OurAirports files, a missing file, and the region cut.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <streambuf>
#include <sstream>

#include "navmap_support.hpp"
#include "portrait/navmap/csv.hpp"
#include "portrait/navmap/navdata.hpp"

using namespace pelion;
using namespace pelion::test;

namespace {

std::vector<CsvRow> read_all(std::string_view text) {
  CsvReader r(text);
  std::vector<CsvRow> rows;
  while (auto row = r.next()) rows.push_back(*row);
  return rows;
}

// A file that never ends, as one growing faster than it is read: the same row for ever.
class EndlessRows : public std::streambuf {
 public:
  EndlessRows() {
    for (int i = 0; i < 256; ++i) text_ += "A1,AIRPORT,50,1\n";
  }

 protected:
  int_type underflow() override {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
    return traits_type::to_int_type(text_[0]);
  }

 private:
  std::string text_;
};

}  // namespace

// Reading stops at the byte limit however far the stream goes on, or between two blocks
// once told to stop.
TEST(Csv, StreamEndsAtItsByteLimitOrWhenStopped) {
  EndlessRows rows;
  std::istream in(&rows);
  CsvStreamReader limited(in, 4096);
  limited.set_limits(1 << 20, {});
  size_t n = 0;
  while (limited.next()) ++n;
  EXPECT_TRUE(limited.over_limit());
  EXPECT_FALSE(limited.stopped());
  EXPECT_GT(n, 0u);
  EXPECT_LE(n, size_t(1 << 20) / 16);

  int asked = 0;
  CsvStreamReader stopped(in, 4096);
  stopped.set_limits(UINT64_MAX, [&] { return ++asked > 3; });
  while (stopped.next()) {
  }
  EXPECT_TRUE(stopped.stopped());
  EXPECT_FALSE(stopped.over_limit());
  EXPECT_EQ(asked, 4);
}

TEST(Csv, QuotingAndLineEnds) {
  struct Case {
    std::string text;
    std::vector<CsvRow> rows;
  } cases[] = {
      {"a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
      {"a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}},                               // CRLF, no final newline
      {"\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}},            // comma and doubled quote
      {"\"two\nlines\",z\n", {{"two\nlines", "z"}}},                          // line break inside quotes
      {"1,,3,\n", {{"1", "", "3", ""}}},                                      // empty fields, trailing comma
      {"a\n\n\nb\n", {{"a"}, {"b"}}},                                         // blank lines give no record
      {"\xEF\xBB\xBFid,\"Zürich\"\n", {{"id", "Zürich"}}},                    // BOM dropped, UTF-8 kept
      {"1,2,", {{"1", "2", ""}}},                                             // trailing comma at the very end
      {"\"open", {{"open"}}},                                                 // unterminated quote ends at EOF
      {"x\"y,\"p\nq\",z\n1\n", {{"x\"y", "p\nq", "z"}, {"1"}}},                  // a quote inside a field is text
      {"\"a\"b\"\nc\",d\n", {{"ab\""}, {"c\"", "d"}}},                            // text after a closing quote
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_all(c.text), c.rows) << c.text;
    // Read from a stream in blocks of every small size, records come out the same.
    for (size_t block : {1, 2, 3, 5, 64}) {
      std::istringstream in(c.text);
      CsvStreamReader r(in, block);
      std::vector<CsvRow> rows;
      while (auto row = r.next()) rows.push_back(*row);
      EXPECT_EQ(rows, c.rows) << c.text << " in blocks of " << block;
    }
  }
}

TEST(NavData, DroppingRulesOnSmallFiles) {
  TempDir dir;
  // Columns in another order than the published files, with a name column that holds a
  // comma, a line break and UTF-8.
  write_file(dir / "airports.csv",
             "\"latitude_deg\",\"name\",\"longitude_deg\",\"ident\",\"type\"\n"
             "51.5,\"Big, \"\"Main\"\"\nField\",-0.5,\" EGLL \",\"large_airport\"\n"
             "52,\"Småland\",1,\"EGXX\",\" medium_airport \"\n"
             "53,x,1,\"EGSM\",\"small_airport\"\n"
             "53,x,1,\"EGCA\",\"Small_Airport\"\n"        // compared as written
             "53,x,1,\"EGHP\",\"heliport\"\n"
             "53,x,1,\"EGCL\",\"closed\"\n"
             "53,x,1,\"gb-0012\",\"small_airport\"\n"     // prefix compared in upper case
             "53,x,1,\"  \",\"small_airport\"\n"          // empty ident
             ",x,1,\"EGNL\",\"small_airport\"\n"          // empty latitude
             "53,x,east,\"EGNE\",\"small_airport\"\n"     // not a number
             "53,x,1\n"                                   // lacks columns
             "90.5,x,1,\"EGN1\",\"small_airport\"\n"        // latitude out of range
             "-91,x,1,\"EGS1\",\"small_airport\"\n"
             "53,x,180.01,\"EGE1\",\"small_airport\"\n"    // longitude out of range
             "53,x,-1e300,\"EGW1\",\"small_airport\"\n"
             "nan,x,1,\"EGNN\",\"small_airport\"\n"
             "53,x,inf,\"EGIN\",\"small_airport\"\n"
             "-90,x,180,\"EGPOLE\",\"small_airport\"\n"    // the limits themselves are kept
             "54.25,x, +1.5 ,\"EGLAST\",\"small_airport\"\n");
  write_file(dir / "navaids.csv",
             "ident,type,longitude_deg,latitude_deg\n"
             "VA,vortac,1,50\n"
             "VB,VOR-DME,1,50\n"
             "VC, VOR ,1,50\n"
             "NA,NDB,1,50\n"
             "NB,ndb-dme,1,50\n"
             "NC,MARINE_NDB,1,50\n"
             "DA,DME,1,50\n"
             "TA,TACAN,1,50\n"
             "GB-1,VOR,1,50\n"
             "ND,NDB,1,\n");
  CaptureStdout out;
  const Waypoints w = load_waypoints(dir / "airports.csv", dir / "navaids.csv");
  // Ranks: large, medium, small airports 0, 1, 2; VORs with DME 0, plain VORs 1; NDBs with
  // DME 0, plain NDBs 1, marine NDBs 2.
  const Waypoints expected = {
      {"AIRPORT", "EGLL", 51.5, -0.5, 0},     {"AIRPORT", "EGXX", 52, 1, 1},        {"AIRPORT", "EGSM", 53, 1, 2},
      {"AIRPORT", "EGPOLE", -90, 180, 2},     {"AIRPORT", "EGLAST", 54.25, 1.5, 2}, {"VOR", "VA", 50, 1, 0},
      {"VOR", "VB", 50, 1, 0},                {"VOR", "VC", 50, 1, 1},              {"NDB", "NA", 50, 1, 1},
      {"NDB", "NB", 50, 1, 0},                {"NDB", "NC", 50, 1, 2}};
  EXPECT_EQ(w, expected);
  EXPECT_EQ(out.lines(), (std::vector<std::string>{"[NavData] Airports loaded: 5",
                                                   "[NavData] Total waypoints loaded: 11"}));
}

TEST(NavData, AHeaderWithoutAColumnKeepsNothingOfThatFile) {
  TempDir dir;
  write_file(dir / "airports.csv", "ident,type,latitude_deg\nEGLL,large_airport,51\n");
  write_file(dir / "navaids.csv", "ident,type,latitude_deg,longitude_deg\nVA,VOR,50,1\n");
  CaptureStdout out;
  EXPECT_EQ(load_waypoints(dir / "airports.csv", dir / "navaids.csv"), (Waypoints{{"VOR", "VA", 50, 1, 1}}));
}

// A file the fetch could not get must not stop the program: the map starts without it.
TEST(NavData, AMissingFileIsReportedAndTheOtherStillLoads) {
  TempDir dir;
  write_file(dir / "navaids.csv", "ident,type,latitude_deg,longitude_deg\nVA,VOR,50,1\n");
  CaptureStdout out;
  const Waypoints w = load_waypoints(dir / "airports.csv", dir / "navaids.csv");
  EXPECT_EQ(w, (Waypoints{{"VOR", "VA", 50, 1, 1}}));
  const auto lines = out.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("[NavData] airports.csv ")) << lines[0];
  EXPECT_NE(lines[0].find("fetch"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "[NavData] Airports loaded: 0");
  EXPECT_EQ(lines[2], "[NavData] Total waypoints loaded: 1");
}

// A file far larger than any real one is refused with one line, not read.
TEST(NavData, AnAbsurdlyLargeFileIsRefused) {
  TempDir dir;
  write_file(dir / "airports.csv", "ident,type,latitude_deg,longitude_deg\nEGLL,large_airport,51,0\n");
  fs::resize_file(dir / "airports.csv", MAX_NAVDATA_FILE_BYTES + 1);  // sparse: takes no disk
  write_file(dir / "navaids.csv", "ident,type,latitude_deg,longitude_deg\nVA,VOR,50,1\n");
  CaptureStdout out;
  EXPECT_EQ(load_waypoints(dir / "airports.csv", dir / "navaids.csv"), (Waypoints{{"VOR", "VA", 50, 1, 1}}));
  const auto lines = out.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "[NavData] airports.csv is 64 MB, far larger than any real nav data file; the map starts without its "
            "airports.");
}

// The committed excerpt of the real files: their quoting, odd rows and the region cut.
TEST(NavData, RealFilesAndTheRegion) {
  CaptureStdout out;
  const Waypoints all = load_waypoints(FIXTURE_DIR / "airports.csv", FIXTURE_DIR / "navaids.csv");
  // Counts worked out independently from the excerpt.
  EXPECT_EQ(out.lines(), (std::vector<std::string>{"[NavData] Airports loaded: 64",
                                                   "[NavData] Total waypoints loaded: 369"}));
  ASSERT_EQ(all.size(), 369u);
  EXPECT_EQ(all.front(), (Waypoint{"AIRPORT", "EFHK", 60.318363, 24.963341}));
  EXPECT_EQ(all[63], (Waypoint{"AIRPORT", "KSFO", 37.619806, -122.374821}));
  EXPECT_EQ(all[64], (Waypoint{"NDB", "1A", 52.55889892578125, -55.78219985961914, 1}));
  EXPECT_EQ(all.back().name, "ZL");

  const Waypoints region = filter_waypoints_to_region(all, REGION_LAT, REGION_LON);
  EXPECT_EQ(region.size(), 293u);
  EXPECT_EQ(region.front().name, "EGAA");
  for (const Waypoint& w : region) EXPECT_LE(haversine_nm(REGION_LAT, REGION_LON, w.lat, w.lon), 300.0);
  EXPECT_EQ(filter_waypoints_to_region(all, 37.6, -122.4).size(), 64u);
}

// The complete files as published, where this machine has them.
TEST(NavData, CompleteRealFiles) {
  SKIP_WITHOUT_FULL_NAVDATA();
  CaptureStdout out;
  const Waypoints all = load_waypoints(NAVDATA_DIR / "airports-gb.csv", NAVDATA_DIR / "navaids.csv");
  EXPECT_EQ(out.lines(), (std::vector<std::string>{"[NavData] Airports loaded: 63",
                                                   "[NavData] Total waypoints loaded: 10462"}));
  ASSERT_EQ(all.size(), 10462u);
  EXPECT_EQ(all[63], (Waypoint{"NDB", "1A", 52.55889892578125, -55.78219985961914, 1}));
  EXPECT_EQ(all.back().name, "ZZZ");
  // The excerpt holds every row of the default region.
  EXPECT_EQ(filter_waypoints_to_region(all, REGION_LAT, REGION_LON).size(), 293u);
}

TEST(NavData, RegionKeepsAPointExactlyAtTheRadius) {
  const Waypoints w = {{"VOR", "IN", 55.0, -1.0}, {"NDB", "AT", 53.3588, 3.0}, {"VOR", "OUT", 40.0, 0.0}};
  const double d = haversine_nm(53.3588, -1.0108, 53.3588, 3.0);
  const Waypoints at = filter_waypoints_to_region(w, 53.3588, -1.0108, d);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(at[1].name, "AT");
  EXPECT_EQ(filter_waypoints_to_region(w, 53.3588, -1.0108, std::nextafter(d, 0.0)).size(), 1u);
  // One degree of latitude is 60 nautical miles on this earth radius, near enough.
  EXPECT_NEAR(haversine_nm(50, 0, 51, 0), 3440.065 * M_PI / 180, 1e-9);
}

// A hostile file cannot make a row cost more than its bounds: a record far longer than any
// real row (plain, or inside a quoted field with line breaks and commas) or with thousands
// of fields is skipped as it streams past, whatever the block size, and the rows around it
// still load.
TEST(NavData, RecordsBeyondTheBoundsAreSkipped) {
  TempDir dir;
  const std::string head = "ident,type,latitude_deg,longitude_deg\nV1,VOR,50,1\n";
  const std::string commas(3 * MAX_CSV_RECORD_BYTES, ',');
  const std::string quoted = "\"" + std::string(MAX_CSV_RECORD_BYTES, 'x') + "\n,\"\"\n" +
                             std::string(MAX_CSV_RECORD_BYTES, 'y') + "\",VOR,50,1\n";
  std::string fields;
  for (size_t i = 0; i <= MAX_CSV_FIELDS; ++i) fields += "1,";
  write_file(dir / "navaids.csv", head + "V2,VOR,50,1\n" + commas + "\nV3,VOR,50,1\n" + quoted + "V4,VOR,50,1\n" +
                                      fields + "\nV5,NDB,50,1\n");
  for (size_t block : {size_t(1) << 20, size_t(4096), size_t(7)}) {
    std::ifstream in(dir / "navaids.csv", std::ios::binary);
    CsvStreamReader r(in, block);
    std::vector<std::string> idents;
    while (auto row = r.next()) {
      EXPECT_LE(row->size(), MAX_CSV_FIELDS);
      idents.push_back(row->front());
    }
    EXPECT_EQ(idents, (std::vector<std::string>{"ident", "V1", "V2", "V3", "V4", "V5"})) << block;
    EXPECT_EQ(r.skipped(), 3u) << block;
  }
  CaptureStdout out;
  EXPECT_EQ(load_waypoints(dir / "missing.csv", dir / "navaids.csv").size(), 5u);
  const auto lines = out.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "[NavData] navaids.csv: 3 records longer than any real row were skipped.");
}

// However many rows a file holds, the loaded list stops at MAX_LOADED_WAYPOINTS, and an
// ident longer than any real one makes a bad row.
TEST(NavData, TheLoadedListIsBounded) {
  TempDir dir;
  std::string text = "ident,type,latitude_deg,longitude_deg\n" + std::string(MAX_IDENT_BYTES + 1, 'L') +
                     ",small_airport,50,1\n";
  text.reserve(MAX_LOADED_WAYPOINTS * 24);
  for (size_t i = 0; i < MAX_LOADED_WAYPOINTS + 10; ++i) text += "A" + std::to_string(i) + ",small_airport,50,1\n";
  write_file(dir / "airports.csv", text);
  write_file(dir / "navaids.csv", "ident,type,latitude_deg,longitude_deg\nVA,VOR,50,1\n");
  CaptureStdout out;
  const Waypoints w = load_waypoints(dir / "airports.csv", dir / "navaids.csv");
  ASSERT_EQ(w.size(), MAX_LOADED_WAYPOINTS);
  EXPECT_EQ(w.front().name, "A0");
  EXPECT_EQ(w.back().name, "A" + std::to_string(MAX_LOADED_WAYPOINTS - 1));
  EXPECT_EQ(out.lines()[0], "[NavData] airports.csv holds more than " + std::to_string(MAX_LOADED_WAYPOINTS) +
                                " waypoints in all; the rest are left out.");
  const WorldNavData world = WorldNavData::load(dir / "airports.csv", dir / "navaids.csv");
  EXPECT_EQ(world.size(), MAX_LOADED_WAYPOINTS);
}
