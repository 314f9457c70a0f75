// The Debian package as a distribution would ship it: built with cpack from this build,
// its file list and control fields, lintian's verdict, and the client unpacked from it
// running on a desktop up to the portal's login page.
#include <gtest/gtest.h>
#include <signal.h>

#include <set>
#include <sstream>

#include "app/korvex_app.h"
#include "config/client_config.h"
#include "install/desktop_entry_reader.h"
#include "install/desktop_session.h"

namespace {

using namespace std::chrono_literals;
using installtest::DesktopSession;
using testsupport::Process;
using testsupport::RunCommand;
using testsupport::SpinUntil;

const std::string kName = ARDENTIA_NAME;
const std::string kAppId = ARDENTIA_APP_ID;

std::string Field(const std::string& deb, const char* name) {
  std::string value = RunCommand({"dpkg-deb", "-f", deb, name}).out;
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// The package names of a Depends field, without their version constraints.
std::set<std::string> DependedPackages(const std::string& depends) {
  std::set<std::string> names;
  std::istringstream in(depends);
  for (std::string item; std::getline(in, item, ',');) {
    const size_t start = item.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    names.insert(item.substr(start, item.find_first_of(" (", start) - start));
  }
  return names;
}

TEST(DebianPackage, BuiltCheckedUnpackedAndRunToTheLoginPage) {
  DesktopSession session;
  const std::string out = session.dir() / "packages";
  const auto built = RunCommand({ARDENTIA_CPACK, "-G", "DEB", "-B", out, "--config",
                                 std::string(ARDENTIA_BINARY_DIR) + "/CPackConfig.cmake"});
  ASSERT_EQ(built.status, 0) << built.out << built.err;
  const std::string arch = RunCommand({"dpkg", "--print-architecture"}).out;
  const std::string deb = out + "/" + ARDENTIA_PACKAGE + "_" + ardentia::kClientVersion + "_" +
                          arch.substr(0, arch.size() - 1) + ".deb";

  // Control fields.
  EXPECT_EQ(Field(deb, "Package"), ARDENTIA_PACKAGE);
  EXPECT_EQ(Field(deb, "Version"), ardentia::kClientVersion);
  EXPECT_EQ(Field(deb, "Architecture") + "\n", arch);
  EXPECT_NE(Field(deb, "Maintainer").find('@'), std::string::npos);
  EXPECT_FALSE(Field(deb, "Description").empty());
  // Depends is what dpkg-shlibdeps found the program linked against: the libraries the
  // client uses directly, each a package this system has.
  const std::set<std::string> depends = DependedPackages(Field(deb, "Depends"));
  for (const char* needed : {"libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libsoup-3.0-0",
                             "libsodium23", "libtinyxml2-9", "libglib2.0-0", "libxext6"}) {
    EXPECT_EQ(depends.count(needed), 1u) << needed << " in " << Field(deb, "Depends");
  }
  for (const std::string& package : depends) {
    EXPECT_EQ(RunCommand({"dpkg-query", "-W", package}).status, 0) << package;
  }
  EXPECT_NE(Field(deb, "Depends").find("libc6 (>= "), std::string::npos);

  // The file list: the program, its entry, icons, AppStream file, manual page, documents.
  std::set<std::string> files;
  std::istringstream listing(RunCommand({"dpkg-deb", "-c", deb}).out);
  for (std::string line; std::getline(listing, line);) {
    // -rwxr-xr-x root/root 813008 2025-12-15 12:08 ./usr/bin/BrightfoldArdentia
    std::istringstream fields(line);
    std::string mode, owner, size, date, time, path;
    fields >> mode >> owner >> size >> date >> time >> path;
    if (mode[0] != 'd') files.insert(path + " " + mode + " " + owner);
  }
  std::set<std::string> expected = {
      "./usr/bin/" + kName + " -rwxr-xr-x root/root",
      "./usr/share/applications/" + kAppId + ".desktop -rw-r--r-- root/root",
      "./usr/share/metainfo/" + kAppId + ".metainfo.xml -rw-r--r-- root/root",
      "./usr/share/man/man6/" + kName + ".6.gz -rw-r--r-- root/root",
      std::string("./usr/share/doc/") + ARDENTIA_PACKAGE + "/copyright -rw-r--r-- root/root",
      std::string("./usr/share/doc/") + ARDENTIA_PACKAGE + "/changelog.gz -rw-r--r-- root/root"};
  for (const char* size : {"16", "32", "48", "64", "128", "256"}) {
    expected.insert(std::string("./usr/share/icons/hicolor/") + size + "x" + size + "/apps/" +
                    kAppId + ".png -rw-r--r-- root/root");
  }
  EXPECT_EQ(files, expected);

  // lintian finds no error (its warnings and notes are listed in README).
  const auto lint = RunCommand({"lintian", "--fail-on", "error", deb});
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
  EXPECT_EQ(lint.out.find("E: "), std::string::npos) << lint.out;

  // Unpacked into a folder of its own, the client runs from there: the menu entry names it,
  // and its windows carry the class the entry groups them by.
  const std::string root = session.dir() / "root";
  ASSERT_EQ(RunCommand({"dpkg-deb", "-x", deb, root}).status, 0);
  const std::string entry = root + "/usr/share/applications/" + kAppId + ".desktop";
  EXPECT_EQ(installtest::ExecProgram(entry), "/usr/bin/" + kName);
  const std::string client = root + "/usr/bin/" + kName;

  ASSERT_TRUE(session.StartPortal({})) << "the demo portal did not start";
  auto env = session.Environment();
  Process running({client}, env);
  EXPECT_TRUE(SpinUntil([&] { return DesktopSession::LoginPageShown(running.pid()); }, 90s))
      << running.Stderr() << session.PortalLog();
  EXPECT_NE(session.PortalLog().find("\"path\":\"/client/login\""), std::string::npos);
  const auto login = DesktopSession::VisibleWindows(running.pid(), "^Ardentia$");
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(DesktopSession::WindowClass(login[0]), installtest::EntryValue(entry, "StartupWMClass"));
  EXPECT_EQ(DesktopSession::WindowClass(login[0]), ardentia::ProgramClass(kName));

  running.Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(running.WaitExit(20s, &status));
  EXPECT_EQ(status, 0) << running.Stderr();
}

}  // namespace
