// `cmake --install` of the build into a fresh prefix: what lands where, and that the
// desktop's own validators and readers accept the menu entry, the AppStream file and the
// manual page.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "app/korvex_app.h"
#include "config/client_config.h"
#include "install/desktop_entry_reader.h"
#include "support/gui_support.h"

namespace {

using installtest::EntryValue;
using installtest::ExecProgram;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;

const std::string kName = ARDENTIA_NAME;
const std::string kAppId = ARDENTIA_APP_ID;

// The deployment's icon sizes, from its icon/128-<size>.png files.
std::vector<int> DeploymentIconSizes() {
  // Names not of the form 128-<n>.png are skipped, so "128-48.png" gives 48 and anything else adds
  // nothing; a missing folder gives an empty list.
  std::vector<int> sizes;
  const std::string dir = std::string(ARDENTIA_SOURCE_DIR) + "/resources/icon";
  if (GDir* d = g_dir_open(dir.c_str(), 0, nullptr)) {
    while (const char* n = g_dir_read_name(d)) {
      int size = 0;
      if (std::sscanf(n, "128-%d.png", &size) == 1) sizes.push_back(size);
    }
    g_dir_close(d);
  }
  // Sorted so the icon checks run in a fixed order whatever order the folder lists its names in.
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

std::set<std::string> FilesBelow(const std::string& root) {
  std::set<std::string> files;
  // %P prints each path relative to root, so the set compares directly with prefix-relative names;
  // only regular files count, so empty folders do not.
  const auto found = RunCommand({"find", root, "-type", "f", "-printf", "%P\\n"});
  std::istringstream in(found.out);
  for (std::string line; std::getline(in, line);) files.insert(line);
  return files;
}

// Installs the client component of the build under `prefix`.
void Install(const std::string& prefix) {
  // Only the client component is installed, so files of other components stay out of the exact
  // file-set comparisons below.
  const auto r = RunCommand({ARDENTIA_CMAKE, "--install", ARDENTIA_BINARY_DIR, "--prefix", prefix,
                             "--component", "client"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

TEST(InstallRules, EveryFileInItsPlaceAtEveryIconSizeOfTheDeployment) {
  TempDir dir;
  const std::string prefix = dir / "usr";
  Install(prefix);

  std::set<std::string> expected = {
      "bin/" + kName,
      "share/applications/" + kAppId + ".desktop",
      "share/metainfo/" + kAppId + ".metainfo.xml",
      "share/man/man6/" + kName + ".6.gz",
      std::string("share/doc/") + ARDENTIA_PACKAGE + "/copyright",
      std::string("share/doc/") + ARDENTIA_PACKAGE + "/changelog.gz",
  };
  const std::vector<int> sizes = DeploymentIconSizes();
  // Without this, an empty size list would let both icon checks pass with nothing tested.
  ASSERT_FALSE(sizes.empty());
  for (int size : sizes) {
    const std::string n = std::to_string(size);
    expected.insert("share/icons/hicolor/" + n + "x" + n + "/apps/" + kAppId + ".png");
  }
  // Set equality fails on a missing file and on any extra installed file alike.
  EXPECT_EQ(FilesBelow(prefix), expected);

  // Each icon is a picture of the size its folder names.
  for (int size : sizes) {
    const std::string n = std::to_string(size);
    int width = 0, height = 0;
    // gdk_pixbuf_get_file_info reads only the header and returns null for a file it does not
    // recognise as an image.
    ASSERT_NE(gdk_pixbuf_get_file_info(
                  (prefix + "/share/icons/hicolor/" + n + "x" + n + "/apps/" + kAppId + ".png").c_str(),
                  &width, &height),
              nullptr);
    EXPECT_EQ(width, size);
    EXPECT_EQ(height, size);
  }
  // The installed program is the client, and runs from there.
  const auto version = RunCommand({prefix + "/bin/" + kName, "--version"});
  EXPECT_EQ(version.status, 0);
  // The whole output must be the name, one space, the version and a newline.
  EXPECT_EQ(version.out, kName + " " + ardentia::kClientVersion + "\n");
}

struct PrefixCase {
  const char* what;
  const char* folder;  // below the test's temporary folder
};
void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.what; }

class MenuEntryTest : public testing::TestWithParam<PrefixCase> {};

TEST_P(MenuEntryTest, ValidAndStartsTheInstalledClientInItsOwnWindowClass) {
  TempDir dir;
  // The folder is relative to the temporary folder, so every prefix is absolute and unique to the
  // case.
  const std::string prefix = dir / GetParam().folder;
  Install(prefix);
  const std::string entry = prefix + "/share/applications/" + kAppId + ".desktop";

  const auto validated = RunCommand({"desktop-file-validate", entry});
  EXPECT_EQ(validated.status, 0) << validated.out << validated.err;
  EXPECT_EQ(validated.out + validated.err, "");

  // ExecProgram is empty unless the line parses to one word, so for "my games/$HOME 100%" the
  // blank must be quoted, $HOME left unexpanded and the percent sign written as "%%" for this to
  // match.
  EXPECT_EQ(ExecProgram(entry), prefix + "/bin/" + kName);
  EXPECT_EQ(EntryValue(entry, "Type"), "Application");
  EXPECT_EQ(EntryValue(entry, "Icon"), kAppId);
  EXPECT_EQ(EntryValue(entry, "Name"), kName);
  // The leading ";" lets Game match as the first item: "Game;RolePlaying;" becomes
  // ";Game;RolePlaying;", which holds ";Game;"; a last item needs its trailing ";".
  EXPECT_NE((";" + EntryValue(entry, "Categories")).find(";Game;"), std::string::npos);
  // The desktop groups the client's windows under its entry by this class.
  EXPECT_EQ(EntryValue(entry, "StartupWMClass"), ardentia::ProgramClass(kName));
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, MenuEntryTest,
    testing::Values(PrefixCase{"plain", "usr"},
                    // Blanks, dollars and percent signs in the prefix reach the launcher
                    // whole (cmake --install itself takes no quotes or backslashes).
                    PrefixCase{"odd_characters", "my games/$HOME 100%"}),
    [](const testing::TestParamInfo<PrefixCase>& info) { return info.param.what; });

TEST(InstallRules, AppStreamComponentValidatesAndDescribesThisRelease) {
  TempDir dir;
  const std::string prefix = dir / "usr";
  Install(prefix);
  const std::string metainfo = prefix + "/share/metainfo/" + kAppId + ".metainfo.xml";

  const auto validated = RunCommand({"appstreamcli", "validate", "--no-net", metainfo});
  EXPECT_EQ(validated.status, 0) << validated.out << validated.err;
  // Only infos remain (the demo portal's addresses are plain http).
  for (const char* severity : {"E: ", "W: "}) {
    // appstreamcli prefixes errors with "E: " and warnings with "W: ", so finding neither leaves
    // infos only.
    EXPECT_EQ(validated.out.find(severity), std::string::npos) << validated.out;
  }

  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.LoadFile(metainfo.c_str()), tinyxml2::XML_SUCCESS);
  // The component is the document's root element; everything below is read from it.
  const tinyxml2::XMLElement* component = doc.FirstChildElement("component");
  ASSERT_NE(component, nullptr);
  auto text = [&](const char* name) -> std::string {
    const tinyxml2::XMLElement* e = component->FirstChildElement(name);
    return e != nullptr && e->GetText() != nullptr ? e->GetText() : "";
  };
  EXPECT_EQ(text("id"), kAppId);
  EXPECT_EQ(text("launchable"), kAppId + ".desktop");
  const tinyxml2::XMLElement* release =
      component->FirstChildElement("releases")->FirstChildElement("release");
  ASSERT_NE(release, nullptr);
  EXPECT_STREQ(release->Attribute("version"), ardentia::kClientVersion);
  const tinyxml2::XMLElement* image = component->FirstChildElement("screenshots")
                                          ->FirstChildElement("screenshot")
                                          ->FirstChildElement("image");
  ASSERT_NE(image, nullptr);
  // rfind with position 0 only matches at the start, so this checks the screenshot address begins
  // with http.
  EXPECT_EQ(std::string(image->GetText()).rfind("http", 0), 0u);
}

TEST(InstallRules, ManualPageRendersWithoutWarningsAndNamesTheCommandLineAndFiles) {
  TempDir dir;
  const std::string prefix = dir / "usr";
  Install(prefix);
  const std::string page = prefix + "/share/man/man6/" + kName + ".6.gz";
  // Decompressed to stdout, so source.out holds the roff text that is both rendered and searched.
  const auto source = RunCommand({"gzip", "-dc", page});
  ASSERT_EQ(source.status, 0);
  testsupport::WriteFile(dir / "page.6", source.out);
  // groff reports every warning (-ww) on stderr.
  const auto rendered = RunCommand({"groff", "-man", "-Tutf8", "-ww", dir / "page.6"});
  EXPECT_EQ(rendered.status, 0);
  EXPECT_EQ(rendered.err, "");
  std::string upper = kName;
  // The title line carries the name in ASCII upper case, converted one character at a time.
  std::transform(upper.begin(), upper.end(), upper.begin(), g_ascii_toupper);
  EXPECT_NE(source.out.find(".TH \"" + upper + "\" 6"), std::string::npos);
  // groff writes its own hyphens; the names are checked in the page's source.
  for (const std::string& part : std::vector<std::string>{
           "\\-\\-help", "\\-\\-version", "game-url", kName + "_u82731.run", "DISPLAY",
        "XDG_CONFIG_HOME", "G_MESSAGES_DEBUG=Ardentia", "settings.ini", "classes.ini",
        "cookies.sqlite", "downloads/", "config.xml", kName + ".desktop", "/proc/self/exe",
        "EXIT STATUS"}) {
    EXPECT_NE(source.out.find(part), std::string::npos) << part;
  }
}

}  // namespace
