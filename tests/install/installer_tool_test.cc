// installer-tool: a signing key made for an operator, and an installer assembled and signed
// with it. The key's secret half never shows in any output or in the installer.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "net/installer_identity.h"
#include "net/update_check.h"
#include "support/gui_support.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

// Strips trailing whitespace only, so a command's printed key with its newline, or a file's last
// line, compares equal to the bare key.
std::string Trimmed(std::string s) {
  while (!s.empty() && g_ascii_isspace(s.back())) s.pop_back();
  return s;
}

class InstallerToolTest : public testing::Test {
 protected:
  void SetUp() override {
    // Every test starts from a fresh key: keygen writes the seed file and prints the public key,
    // which the tests later pass as --update-key.
    const auto made = RunCommand({ARDENTIA_INSTALLER_TOOL, "keygen", seed_});
    ASSERT_EQ(made.status, 0) << made.err;
    public_key_ = Trimmed(made.out);
    // The seed file's text is what each test searches every output for, to show it never appears
    // there.
    secret_ = Trimmed(ReadFile(seed_));
    // The length is given so the embedded NUL and the bytes after it are kept; the assembled
    // installer must end with exactly these bytes.
    WriteFile(dir_ / "payload.tar.gz", std::string("\x1f\x8b payload \0 bytes", 17));
    // Each line pairs a soname with a package; the blank line is part of input that assembling
    // accepts.
    WriteFile(dir_ / "libraries", "libsodium.so.23 libsodium23\n\nlibc.so.6 libc6\n");
  }

  // Extra options go after the fixed ones, so a case can add a key or a second --version.
  testsupport::CommandResult Assemble(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {
        ARDENTIA_INSTALLER_TOOL, "assemble", "--product", "Brightfold", "--version", "2.0.1",
        "--app-id", "com.example.Brightfold", "--program",
        std::string(ARDENTIA_SOURCE_DIR) + "/packaging/installer.sh", "--payload",
        dir_ / "payload.tar.gz", "--libraries", dir_ / "libraries", "--seed", seed_, "--output",
        output_};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return RunCommand(argv);
  }

  // Declared before seed_ and output_, which are built from it; members are initialised in
  // declaration order.
  TempDir dir_;
  const std::string seed_ = dir_ / "signing.seed";
  const std::string output_ = dir_ / "Brightfold-2.0.1.run";
  std::string public_key_;
  std::string secret_;
};

TEST_F(InstallerToolTest, NewKeyIsTheOwnersAloneAndPrintsOnlyItsPublicHalf) {
  struct stat st {};
  ASSERT_EQ(stat(seed_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Base64 of 32 bytes is 11 groups of 4 characters, the last one padded, which gives 44.
  EXPECT_EQ(public_key_.size(), 44u);  // 32 bytes in base64
  EXPECT_EQ(secret_.size(), 44u);
  EXPECT_NE(public_key_, secret_);
  // public-key derives the same public half from the existing seed rather than making a new key.
  EXPECT_EQ(Trimmed(RunCommand({ARDENTIA_INSTALLER_TOOL, "public-key", seed_}).out), public_key_);

  // An existing key is never replaced.
  const auto again = RunCommand({ARDENTIA_INSTALLER_TOOL, "keygen", seed_});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(Trimmed(ReadFile(seed_)), secret_);
}

TEST_F(InstallerToolTest, AssembledInstallerIsSignedStatesItsIdentityAndRuns) {
  const auto r = Assemble({"--update-key", public_key_});
  ASSERT_EQ(r.status, 0) << r.err;
  // The secret must appear in neither output stream, nor in the installer or its signature.
  for (const std::string& text : {r.out, r.err, ReadFile(output_), ReadFile(output_ + ".sig")}) {
    EXPECT_EQ(text.find(secret_), std::string::npos);
  }
  EXPECT_TRUE(ardentia::VerifyInstallerSignature(output_, Trimmed(ReadFile(output_ + ".sig")),
                                                 public_key_));
  EXPECT_EQ(ardentia::ReadInstallerIdentityFile(output_),
            (ardentia::InstallerIdentity{"Brightfold", "2.0.1"}));
  const std::string bytes = ReadFile(output_);
  // The payload is appended unchanged as the installer's tail.
  EXPECT_EQ(bytes.substr(bytes.size() - 17), std::string("\x1f\x8b payload \0 bytes", 17));
  struct stat st {};
  ASSERT_EQ(stat(output_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // The script before the payload runs as it is.
  const auto version = RunCommand({output_, "--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "Brightfold 2.0.1\n");
}

// Each case must fail with status 1, name its reason on stderr and leave no installer behind; the
// first passes a key other than the seed's public half.
TEST_F(InstallerToolTest, RefusesWhatTheDeploymentsClientsWouldRefuseOrTheScriptCouldNotHold) {
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    std::string libraries;
    const char* says;
  } cases[] = {
      {"another_update_key", {"--update-key", "KuBAtpIyeG+i2Er18YvG8mLDyCyqX4N+tTBOTB43918="}, "",
       "is not the key of the deployment's updateKey"},
      {"quote_in_library_list", {}, "libx.so.1 'pkg\n", "not \"<soname> <package>\""},
      {"version_not_decimal", {"--version", "2.0-beta"}, "", "cannot stand in an installer"},
  };
  for (const Case& c : cases) {
    if (!c.libraries.empty()) WriteFile(dir_ / "libraries", c.libraries);
    const auto r = Assemble(c.extra);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    EXPECT_NE(access(output_.c_str(), F_OK), 0) << c.what;
    EXPECT_EQ(r.err.find(secret_), std::string::npos);
  }
}

}  // namespace
