#include "config/start_values.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ardentia {
namespace {

struct StartCase {
  const char* token;  // written with '\'; the same case is also run with '/'
  const char* expected;
};

class StartParameterTest : public testing::TestWithParam<StartCase> {};

TEST_P(StartParameterTest, DerivedWithEitherSeparator) {
  const StartCase& c = GetParam();
  EXPECT_EQ(DeriveStartParameter(c.token, '\\'), c.expected) << c.token;
  std::string slashed = c.token;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  EXPECT_EQ(DeriveStartParameter(slashed, '/'), c.expected) << slashed;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartParameterTest,
    testing::Values(StartCase{"D:\\Games\\Client_u82731.exe", "u82731"},
                    StartCase{"D:\\Games\\Client_u82731(2).exe", "u82731"},
                    StartCase{"D:\\Games\\a_b_c.exe", "c"},
                    StartCase{"D:\\Games\\Client.exe", ""},
                    StartCase{"Client_u82731.exe", ""},  // no separator at all
                    StartCase{"D:\\Games\\Client_u82731", ""},  // neither '(' nor '.'
                    StartCase{"C:\\x\\Setup_abc.def(1).exe", "abc"},
                    StartCase{"C:\\x\\_abc.exe", ""},  // underscore at position 0
                    StartCase{"\\Client_u1.exe", ""},  // separator at position 0
                    StartCase{"D:\\Games\\Client_.exe", ""},  // empty segment
                    StartCase{"D:\\Games_x\\Client.exe", ""}));  // underscore only in the folder

TEST(StartParameter, OtherSeparatorIsNotAFolderBreak) {
  // On Linux only '/' separates folders: a Windows path read with '/' has none.
  EXPECT_EQ(DeriveStartParameter("C:\\x\\Client_abc.exe", '/'), "");
  EXPECT_EQ(DeriveStartParameter("C:/x/Client_abc.exe", '\\'), "");
  EXPECT_EQ(DeriveStartParameter("/home/p/BrightfoldArdentia_u82731.run"), "u82731");
  EXPECT_EQ(DeriveStartParameter("./Client_u82731.run"), "u82731");
}

TEST(LaunchArgument, SecondTokenOnly) {
  EXPECT_EQ(LaunchArgument({}), "");
  EXPECT_EQ(LaunchArgument({"client"}), "");
  EXPECT_EQ(LaunchArgument({"client", "http://g/joingame/code?s=1"}),
            "http://g/joingame/code?s=1");
  EXPECT_EQ(LaunchArgument({"client", "a b", "third"}), "a b");
}

}  // namespace
}  // namespace ardentia
