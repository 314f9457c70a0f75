// The identity line an installer carries inside its signed bytes.
#include "net/installer_identity.h"

#include <gtest/gtest.h>

#include "support/gui_support.h"

namespace ardentia {

// Tests how an installer's identity line is read and written. ReadInstallerIdentity takes the
// leading bytes of an installer and returns the product and version only when a shebang first line
// is followed by a second line of the exact shown form, within the first 4096 bytes; any other
// head gives nullopt. InstallerIdentityLine must return an empty string for any product or version
// the reader would reject, so what it writes always reads back. ReadInstallerIdentityFile applies
// the same rule to a file. This PrintTo lets gtest show an identity in failure messages, and it
// sits in ardentia so gtest finds it there.
void PrintTo(const InstallerIdentity& i, std::ostream* os) { *os << i.product << " " << i.version; }

namespace {

// One table row: a name that becomes the test's name, the head handed to the reader, and the
// identity expected, or nullopt when the head must be rejected.
struct IdentityCase {
  const char* what;
  std::string head;
  std::optional<InstallerIdentity> identity;
};
// Prints only the row's name, so a failing row shows its name instead of its raw bytes.
void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.what; }

class ReadIdentityTest : public testing::TestWithParam<IdentityCase> {};

TEST_P(ReadIdentityTest, OnlyTheSecondLineAfterAShebangCounts) {
  // The whole optional is compared, so a row that expects nullopt fails if any identity comes
  // back.
  EXPECT_EQ(ReadInstallerIdentity(GetParam().head), GetParam().identity);
}

const InstallerIdentity kBright{"BrightfoldArdentia", "1.0.0.2"};

// In payload_follows the two lines take 10 + 49 = 59 bytes, and the explicit length keeps the
// bytes after the embedded NUL, where a plain char-pointer constructor would stop. In
// shebang_too_long the first line runs 9 + 4100 bytes, which puts the identity line past byte
// 4096.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadIdentityTest,
    testing::Values(
        IdentityCase{"plain", "#!/bin/sh\n# Ardentia installer: BrightfoldArdentia 1.0.0.2\nexit 0\n",
                     kBright},
        IdentityCase{"payload_follows",
                     std::string("#!/bin/sh\n# Ardentia installer: BrightfoldArdentia 1.0.0.2\n\0\x1f\x8b", 63),
                     kBright},
        IdentityCase{"no_shebang", "# x\n# Ardentia installer: BrightfoldArdentia 1.0.0.2\n", std::nullopt},
        IdentityCase{"third_line", "#!/bin/sh\n\n# Ardentia installer: BrightfoldArdentia 1.0.0.2\n",
                     std::nullopt},
        IdentityCase{"line_not_ended", "#!/bin/sh\n# Ardentia installer: BrightfoldArdentia 1.0.0.2",
                     std::nullopt},
        IdentityCase{"carriage_return", "#!/bin/sh\n# Ardentia installer: BrightfoldArdentia 1.0.0.2\r\n",
                     std::nullopt},
        IdentityCase{"two_blanks", "#!/bin/sh\n# Ardentia installer: BrightfoldArdentia  1.0.0.2\n",
                     std::nullopt},
        IdentityCase{"version_words", "#!/bin/sh\n# Ardentia installer: BrightfoldArdentia 1.0.0.2 beta\n",
                     std::nullopt},
        IdentityCase{"version_not_decimal", "#!/bin/sh\n# Ardentia installer: BrightfoldArdentia v1.2\n",
                     std::nullopt},
        IdentityCase{"version_empty_part", "#!/bin/sh\n# Ardentia installer: BrightfoldArdentia 1..2\n",
                     std::nullopt},
        IdentityCase{"no_version", "#!/bin/sh\n# Ardentia installer: BrightfoldArdentia\n", std::nullopt},
        IdentityCase{"other_prefix", "#!/bin/sh\n# ardentia installer: BrightfoldArdentia 1.0.0.2\n",
                     std::nullopt},
        IdentityCase{"empty", "", std::nullopt},
        // The line must sit in the first 4096 bytes.
        IdentityCase{"shebang_too_long",
                     "#!/bin/sh" + std::string(4100, ' ') +
                         "\n# Ardentia installer: BrightfoldArdentia 1.0.0.2\n",
                     std::nullopt}),
    [](const testing::TestParamInfo<IdentityCase>& info) { return info.param.what; });

// Each malformed product or version must give an empty line. The last check writes a line for a
// product with a hyphen, an underscore and a digit, and requires it to read back unchanged.
TEST(InstallerIdentity, LineIsWrittenOnlyForWhatCanBeReadBack) {
  EXPECT_EQ(InstallerIdentityLine("BrightfoldArdentia", "1.0.0.2"),
            "# Ardentia installer: BrightfoldArdentia 1.0.0.2");
  EXPECT_EQ(InstallerIdentityLine("Bright fold", "1.0"), "");
  EXPECT_EQ(InstallerIdentityLine("", "1.0"), "");
  EXPECT_EQ(InstallerIdentityLine("Bright\n", "1.0"), "");
  EXPECT_EQ(InstallerIdentityLine("Bright", "1.0\n"), "");
  EXPECT_EQ(InstallerIdentityLine("Bright", "1.0."), "");
  EXPECT_EQ(InstallerIdentityLine("Bright", ""), "");
  EXPECT_EQ(ReadInstallerIdentity("#!/bin/sh\n" + InstallerIdentityLine("Bright-Fold_2", "10") + "\n"),
            (InstallerIdentity{"Bright-Fold_2", "10"}));
}

// The identity must be found ahead of a 100000-byte payload, and a file that does not exist gives
// nullopt.
TEST(InstallerIdentity, ReadFromAFile) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "setup.run",
                         "#!/bin/sh\n# Ardentia installer: BrightfoldArdentia 1.0.0.2\n" +
                             std::string(100000, 'x'));
  EXPECT_EQ(ReadInstallerIdentityFile(dir / "setup.run"), kBright);
  EXPECT_EQ(ReadInstallerIdentityFile(dir / "missing.run"), std::nullopt);
}

}  // namespace
}  // namespace ardentia
