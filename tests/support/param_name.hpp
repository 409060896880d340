#pragma once
// Readable names for table-driven gtest cases: the row's index and its description with
// everything but letters and digits turned into underscores.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace test_support {

// For INSTANTIATE_TEST_SUITE_P over rows that carry a `const char* what`.
struct NameFromWhat {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    std::string n;
    for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return std::to_string(info.index) + "_" + n;
  }
};

}  // namespace test_support
