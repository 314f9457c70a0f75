/*
 * Tests the client configuration reader: ClientConfig loads an XML document, either the embedded
 * deployment document or given text, and answers attribute lookups, named getters, switches and
 * the title from the first child of the root element. A parameter table shows which bytes,
 * encodings, structures and malformed inputs yield which values, with an empty string whenever a
 * value cannot be read. Two free helpers are checked on their own: ParseLongPrefix, against
 * strtol-style results, and PluginPathFromRegistration, which reads a plugin path out of key-file
 * text whose group is kPluginClassId.
 */
#include "config/client_config.h"

#include <gtest/gtest.h>

#include <climits>

#include "config/resources.h"
#include "config/text_codec.h"

namespace ardentia {
namespace {

// ClientConfig is neither copyable nor movable; tests hold it in place.
#define CONFIG_FROM(var, text) \
  ClientConfig var;            \
  var.LoadDocument(text)

// LoadEmbeddedDocument must succeed before any getter is checked; after that, each named getter is
// checked against the deployment's own value.
TEST(ClientConfig, EmbeddedDocumentHasTheDeploymentValues) {
  ClientConfig c;
  ASSERT_TRUE(c.LoadEmbeddedDocument());
  EXPECT_EQ(c.UserClientAbout(), "BrightfoldArdentia");
  EXPECT_EQ(c.HomeUrl(), "http://localhost:47800/client/login");
  EXPECT_EQ(c.GameCheck(), "joingame/code");
  EXPECT_EQ(c.LoginCheck(), "client/choose");
  EXPECT_EQ(c.GetAttribute("imClass"), "ARD_CLASS");
  EXPECT_EQ(c.QuitTip(), "是否退出BrightfoldArdentia？");
  EXPECT_EQ(c.GwLink(), "BrightfoldArdentia官网");
  EXPECT_EQ(c.Cache(), "localhost");
  EXPECT_EQ(c.UserInfoUrl(), "http://localhost:47800/api/userinfo?uid=%s+flag=%d+time=%d+sign=%s");
  EXPECT_EQ(c.RunPlugin(), "");
  EXPECT_EQ(c.ClientTitle(), "BrightfoldArdentia Ver 1.0.0.1");
}

TEST(ClientConfig, EmbeddedDocumentIsGb2312WithAttributesInOrder) {
  std::optional<std::string> bytes = LoadResource("XML", kConfigDocumentId);
  ASSERT_TRUE(bytes);
  EXPECT_NE(bytes->find("encoding=\"gb2312\""), std::string::npos);
  // The stored bytes hold the quit prompt as EncodeAnsi produces it, so the embedded resource is
  // not stored as UTF-8 text.
  EXPECT_NE(bytes->find(EncodeAnsi("是否退出")), std::string::npos);
  const char* order[] = {"userClientAbout", "skinDir", "paymentUrl", "bbsUrl", "gwUrl",
                         "kfUrl", "userInfoUrl", "userInfoApi", "homeUrl", "configParam",
                         "loginCheck", "gameCheck", "runPlugin", "startUpUrl", "installUrl",
                         "imClass", "quitTip", "infoPath", "pwKey", "tipClass", "cache",
                         "gwLink"};
  // Each attribute must be found strictly after the one before it in the list; the leading space
  // and trailing "=" keep one name from matching inside another.
  size_t last = 0;
  for (const char* name : order) {
    size_t at = bytes->find(std::string(" ") + name + "=");
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_GT(at, last) << name;
    last = at;
  }
}

// what labels the failure message; expected is the exact string GetAttribute must return.
struct LookupCase {
  const char* what;
  const char* document;
  const char* name;
  const char* expected;
};

class AttributeLookupTest : public testing::TestWithParam<LookupCase> {};

TEST_P(AttributeLookupTest, Finds) {
  const LookupCase& c = GetParam();
  CONFIG_FROM(config, c.document);
  EXPECT_EQ(config.GetAttribute(c.name), c.expected) << c.what;
}

// Only the first child of the root is read, and every failure (absent name, malformed or empty
// text) gives an empty string rather than an error. Undeclared text and text with no encoding in
// its declaration are read as gb2312 unless a UTF-8 byte-order mark comes first.
INSTANTIATE_TEST_SUITE_P(
    Table, AttributeLookupTest,
    testing::Values(
        LookupCase{"plain", "<A><B homeUrl=\"h\"/></A>", "homeUrl", "h"},
        LookupCase{"empty value", "<A><B homeUrl=\"\"/></A>", "homeUrl", ""},
        LookupCase{"absent", "<A><B x=\"1\"/></A>", "homeUrl", ""},
        LookupCase{"names are case-sensitive", "<A><B homeUrl=\"h\"/></A>", "homeurl", ""},
        LookupCase{"other element names",
                   "<ROOT><ANY gameCheck=\"g\"/></ROOT>", "gameCheck", "g"},
        LookupCase{"comment and declaration before the root",
                   "<?xml version=\"1.0\"?><!-- c --><A><!-- c --><B k=\"v\"/></A>", "k", "v"},
        LookupCase{"second child ignored", "<A><B/><C k=\"v\"/></A>", "k", ""},
        LookupCase{"no child element", "<A k=\"v\"></A>", "k", ""},
        LookupCase{"malformed document reads as empty", "<A><B k=\"v\"></A>", "k", ""},
        LookupCase{"empty document", "", "k", ""},
        LookupCase{"utf-8 document", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><A><B k=\"官网\"/></A>",
                   "k", "官网"},
        LookupCase{"gb2312 bytes decoded",
                   "<?xml version=\"1.0\" encoding=\"gb2312\"?><A><B k=\"\xB9\xD9\xCD\xF8\"/></A>",
                   "k", "官网"},
        LookupCase{"undeclared text is gb2312", "<A><B k=\"\xB9\xD9\xCD\xF8\"/></A>", "k", "官网"},
        LookupCase{"declaration without an encoding",
                   "<?xml version=\"1.0\"?><A><B k=\"\xB9\xD9\xCD\xF8\"/></A>", "k", "官网"},
        LookupCase{"undeclared with a utf-8 byte-order mark",
                   "\xEF\xBB\xBF<A><B k=\"官网\"/></A>", "k", "官网"},
        LookupCase{"undecodable byte kept as U+FFFD",
                   "<?xml version=\"1.0\" encoding=\"gb2312\"?><A><B k=\"a\xFF\"/></A>", "k",
                   "a\xEF\xBF\xBD"}));

// The same values come back whether lines end in LF, CRLF or CR alone.
TEST(ClientConfig, LineEndsDoNotChangeValues) {
  CONFIG_FROM(lf, "<A>\n<B k=\"v\"\n j=\"w\"/>\n</A>\n");
  CONFIG_FROM(crlf, "<A>\r\n<B k=\"v\"\r\n j=\"w\"/>\r\n</A>\r\n");
  CONFIG_FROM(cr, "<A>\r<B k=\"v\"\r j=\"w\"/>\r</A>\r");
  for (const ClientConfig* c : {&lf, &crlf, &cr}) {
    EXPECT_EQ(c->GetAttribute("k"), "v");
    EXPECT_EQ(c->GetAttribute("j"), "w");
  }
}

TEST(ClientConfig, TextEndsAtTheFirstZeroByte) {
  const char bytes[] = "<A><B k=\"v\"/></A>\0<unclosed";
  // sizeof bytes - 1 drops only the literal's own terminator, so the text passed still carries the
  // embedded zero byte and the unclosed tag after it; a found value shows reading stops at that
  // zero.
  CONFIG_FROM(c, std::string(bytes, sizeof bytes - 1));
  EXPECT_EQ(c.GetAttribute("k"), "v");
}

// Found by fuzzing: a declaration the system's converter takes for UTF-8 under another
// spelling let a five-byte form (a code point past U+10FFFF) through as the value.
TEST(ClientConfig, ValuesAreTextWhateverTheDeclarationSays) {
  // Each of the five bytes after "1" becomes one U+FFFD in the expected value, whatever the
  // declared encoding claims.
  CONFIG_FROM(c, "<?xml version=\"1.0\" encoding=\"ut\xFF" "f-8\"?>\n"
                 "<CLIENTCONFIG><CONFIG quitTip=\"1\xF9\x8F\x8F\x8F\x8F\" k=\"+AAA-\"/>"
                 "</CLIENTCONFIG>");
  EXPECT_EQ(c.GetAttribute("quitTip"),
            "1\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  // Under a UTF-7 declaration, "+AAA-" is expected to come back as a single U+FFFD between the
  // letters.
  CONFIG_FROM(utf7, "<?xml version=\"1.0\" encoding=\"UTF-7\"?><A><B k=\"a+AAA-b\"/></A>");
  EXPECT_EQ(utf7.GetAttribute("k"), "a\xEF\xBF\xBD" "b");
}

TEST(ClientConfig, EmptyTextReadsAsAnEmptyDocument) {
  ClientConfig c;
  c.LoadDocument("<A><B k=\"v\"/></A>");
  // A default string_view has a null data pointer; loading it must replace the earlier document,
  // so the old value is gone.
  c.LoadDocument(std::string_view());  // no pointer at all
  EXPECT_EQ(c.GetAttribute("k"), "");
}

TEST(ClientConfig, TitleWithEmptyName) {
  CONFIG_FROM(c, "<A><B/></A>");
  EXPECT_EQ(c.ClientTitle(), " Ver 1.0.0.1");
}

// set is what GetSwitch must return for the value.
struct SwitchCase {
  const char* value;  // nullptr: attribute absent
  bool set;
};

class SwitchTest : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTest, Parses) {
  const SwitchCase& c = GetParam();
  std::string doc = "<A><B";
  if (c.value != nullptr) doc += std::string(" noLink=\"") + c.value + "\"";
  doc += "/></A>";
  CONFIG_FROM(config, doc);
  EXPECT_EQ(config.GetSwitch("noLink"), c.set) << (c.value ? c.value : "(absent)");
}

// The table matches a leading-integer parse, where a nonzero result means set: " 2" gives 2,
// "007x" gives 7, the overlong number saturates to a nonzero limit, while "yes", "" and "+0" give
// 0.
INSTANTIATE_TEST_SUITE_P(Table, SwitchTest,
                         testing::Values(SwitchCase{"1", true}, SwitchCase{"yes", false},
                                         SwitchCase{"", false}, SwitchCase{nullptr, false},
                                         SwitchCase{" 2", true}, SwitchCase{"-1", true},
                                         SwitchCase{"0", false}, SwitchCase{"+0", false},
                                         SwitchCase{"007x", true},
                                         SwitchCase{"99999999999999999999", true}));

// Surrounding text after the digits is ignored, a blank between sign and digits yields 0, and
// out-of-range input clamps to LONG_MAX or LONG_MIN.
TEST(ParseLongPrefix, AsStrtol) {
  EXPECT_EQ(ParseLongPrefix("12abc"), 12);
  EXPECT_EQ(ParseLongPrefix("abc"), 0);
  EXPECT_EQ(ParseLongPrefix("  -7"), -7);
  EXPECT_EQ(ParseLongPrefix("- 7"), 0);
  EXPECT_EQ(ParseLongPrefix("99999999999999999999"), LONG_MAX);
  EXPECT_EQ(ParseLongPrefix("-99999999999999999999"), LONG_MIN);
}

struct PluginCase {
  const char* what;
  std::string text;
  std::string expected;
};

class PluginRegistrationTest : public testing::TestWithParam<PluginCase> {};

TEST_P(PluginRegistrationTest, Reads) {
  EXPECT_EQ(PluginPathFromRegistration(GetParam().text), GetParam().expected) << GetParam().what;
}

// The group header the registration text must use for its key to be read.
const std::string kGroup = std::string("[") + kPluginClassId + "]\n";

// A path of 1023 characters is returned whole while 1024 gives an empty string. The value is taken
// literally, with no variable expansion. A wrong group, a missing key, unparsable text or bytes
// that are not valid text all give an empty string.
INSTANTIATE_TEST_SUITE_P(
    Table, PluginRegistrationTest,
    testing::Values(
        PluginCase{"registered", kGroup + "InprocServer32=/opt/plug/libgame.so\n",
                   "/opt/plug/libgame.so"},
        PluginCase{"no expansion", kGroup + "InprocServer32=$HOME/p.so\n", "$HOME/p.so"},
        PluginCase{"1023 characters fit", kGroup + "InprocServer32=" + std::string(1023, 'a'),
                   std::string(1023, 'a')},
        PluginCase{"1024 characters are too long",
                   kGroup + "InprocServer32=" + std::string(1024, 'a'), ""},
        PluginCase{"other group", "[x]\nInprocServer32=/p.so\n", ""},
        PluginCase{"key missing", kGroup + "Other=/p.so\n", ""},
        PluginCase{"not a key file", "\x01\x02 garbage", ""},
        PluginCase{"not text", kGroup + "InprocServer32=\xFF\xFE\n", ""}));

}  // namespace
}  // namespace ardentia
