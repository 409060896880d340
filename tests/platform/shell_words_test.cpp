#include "platform/shell_words.hpp"

#include <gtest/gtest.h>

namespace {

using plat::Shell;

// What each shell receives when the printed word is pasted: plain words stay bare, anything
// the shell would act on is quoted so the program gets the word whole.
TEST(ShellWords, QuotedOnlyWhereTheShellWouldActOnTheText) {
  struct Case {
    const char* word;
    Shell shell;
    const char* printed;
  };
  const Case cases[] = {
      {"--generic=socket,out,30,127.0.0.1,5505,udp,sim-bridge", Shell::Posix,
       "--generic=socket,out,30,127.0.0.1,5505,udp,sim-bridge"},
      {"--generic=socket,out,30,127.0.0.1,5505,udp,sim-bridge", Shell::Cmd,
       "--generic=socket,out,30,127.0.0.1,5505,udp,sim-bridge"},
      {"/home/a b/it's", Shell::Posix, "'/home/a b/it'\\''s'"},
      {"", Shell::Posix, "''"},
      {"", Shell::Cmd, "\"\""},
      {"C:\\cockpit\\bin", Shell::Cmd, "C:\\cockpit\\bin"},
      {"C:\\Program Files\\FlightGear 2024.1\\bin", Shell::Cmd, "\"C:\\Program Files\\FlightGear 2024.1\\bin\""},
      // cmd.exe acts on these outside quotes; inside they are text.
      {"--data=C:\\Vols d'essai & tests (é)^1|2", Shell::Cmd, "\"--data=C:\\Vols d'essai & tests (é)^1|2\""},
      {"0000&0000", Shell::Cmd, "\"0000&0000\""},
      // A backslash before the closing quote would escape it for the program.
      {"C:\\a b\\", Shell::Cmd, "\"C:\\a b\\\\\""},
      // No Windows name holds a double quote; one would end the quoting early.
      {"a\"&b", Shell::Cmd, "\"a&b\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::shell_word(c.word, c.shell), c.printed) << c.word;
  }
}

}  // namespace
