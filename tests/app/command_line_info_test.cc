// --help and --version on the real client, without a display: answered on stdout with
// status 0, nothing created; any other command line starts the client as before.
#include "app/command_line_info.h"

#include <gtest/gtest.h>

#include "config/client_config.h"
#include "support/gui_support.h"

namespace ardentia {
namespace {

using namespace std::chrono_literals;
using testsupport::Process;
using testsupport::RunCommand;
using testsupport::TempDir;

struct CommandLineCase {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string out;       // the whole of stdout, when answered
  const char* err_part;  // part of stderr; "" for an empty stderr
};
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.what; }

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, AnsweredWithoutADisplayOrStartedAsBefore) {
  const CommandLineCase& c = GetParam();
  TempDir home;
  std::vector<std::string> argv = {ARDENTIA_CLIENT_PATH};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  Process client(argv, {"-DISPLAY", "-WAYLAND_DISPLAY", "HOME=" + home.path(), "-XDG_CONFIG_HOME",
                        "-XDG_CACHE_HOME", "-XDG_DATA_HOME", "-XDG_RUNTIME_DIR"});
  int status = -1;
  ASSERT_TRUE(client.WaitExit(10s, &status));
  EXPECT_EQ(status, c.status) << client.Stderr();
  EXPECT_EQ(client.Stdout(), c.out);
  if (*c.err_part == '\0') {
    EXPECT_EQ(client.Stderr(), "");
  } else {
    EXPECT_NE(client.Stderr().find(c.err_part), std::string::npos) << client.Stderr();
  }
  // Neither an answer nor a start without a display leaves anything in HOME.
  EXPECT_EQ(RunCommand({"find", home.path(), "-mindepth", "1"}).out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    testing::Values(
        CommandLineCase{"version", {"--version"}, 0,
                        std::string("BrightfoldArdentia ") + kClientVersion + "\n", ""},
        CommandLineCase{"help", {"--help"}, 0, HelpText("BrightfoldArdentia"), ""},
        // Only as the only argument, and spelt exactly so.
        CommandLineCase{"help_with_more", {"--help", "http://h/joingame/code"}, 1, "",
                        "cannot open the display"},
        CommandLineCase{"other_case", {"--Version"}, 1, "", "cannot open the display"},
        CommandLineCase{"game_url", {"http://h/joingame/code"}, 1, "",
                        "cannot open the display"}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.what; });

TEST(CommandLine, HelpNamesTheLaunchArgumentTheFileNameAndTheOptions) {
  const std::string help = HelpText("Brightfold");
  for (const char* part : {"Usage: Brightfold [GAME-URL]", "Brightfold_<parameter>.run",
                           "--help", "--version", "G_MESSAGES_DEBUG=Ardentia", "Brightfold(6)"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
  // /dev/full takes no bytes: the status says the answer was lost.
  const auto result = RunCommand(
      {"sh", "-c", "exec \"$0\" --version >/dev/full", ARDENTIA_CLIENT_PATH});
  EXPECT_EQ(result.status, 1);
}

}  // namespace
}  // namespace ardentia
