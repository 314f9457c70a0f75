// The page script's channel as the view reads it: only prompt texts that start with the
// marker are messages, and the text after the kind is passed on whole.
#include "browser/page_script.h"

#include <gtest/gtest.h>

namespace ardentia {
namespace {

using Kind = PageMessage::Kind;

// One row of the table: `message` says whether ReadPageMessage must return a value, and `kind` and
// `text` are checked only when it does, so the rejected rows' kHello and "" are never compared.
struct ChannelCase {
  const char* what;
  std::string prompt;
  bool message;
  Kind kind;
  const char* text;
};
// gtest prints a failing parameter with this, so a failure names the row by its `what` instead of
// dumping the struct's bytes.
void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.what; }

class PageChannelTest : public testing::TestWithParam<ChannelCase> {};

TEST_P(PageChannelTest, ReadsOnlyTheChannelsOwnTexts) {
  const ChannelCase& c = GetParam();
  const std::optional<PageMessage> message = ReadPageMessage(c.prompt);
  // ASSERT rather than EXPECT: when presence differs the case stops here, so the dereferences
  // below only ever run on a returned message.
  ASSERT_EQ(message.has_value(), c.message);
  if (message) {
    EXPECT_EQ(message->kind, c.kind);
    EXPECT_EQ(message->text, c.text);
  }
}

// The rows build their prompts by prepending this string with `+`, so each one starts with exactly
// the channel's marker.
const std::string kMarker(kPageChannelMarker);

// The rows cover the kept text (colons and bars after the kind stay in it, and newmsg's text is
// dropped), unknown kinds, a missing separator, and a marker that is absent, misplaced or
// incomplete; the last argument names each instance after its `what`.
INSTANTIATE_TEST_SUITE_P(
    Table, PageChannelTest,
    testing::Values(
        ChannelCase{"greeting", kMarker + "hello:", true, Kind::kHello, ""},
        ChannelCase{"game_name", kMarker + "gsname:\xE9\xBE\x99 Realm 7", true, Kind::kGameName,
                    "\xE9\xBE\x99 Realm 7"},
        ChannelCase{"new_message_text_ignored", kMarker + "newmsg:anything", true,
                    Kind::kNewMessage, ""},
        ChannelCase{"invoke", kMarker + "invoke:name", true, Kind::kClientInvoke, "name"},
        ChannelCase{"navigate_keeps_colons_and_bars",
                    kMarker + "navigate:app://loadgame|http://h:8080/JoinGame/Code?a=b:c", true,
                    Kind::kNavigate, "app://loadgame|http://h:8080/JoinGame/Code?a=b:c"},
        ChannelCase{"unknown_kind", kMarker + "exit:", false, Kind::kHello, ""},
        ChannelCase{"no_kind_separator", kMarker + "hello", false, Kind::kHello, ""},
        ChannelCase{"a_page_s_own_prompt", "Your name?", false, Kind::kHello, ""},
        ChannelCase{"marker_not_at_the_start", "x" + kMarker + "hello:", false, Kind::kHello, ""},
        ChannelCase{"marker_without_its_control_character", "ardentia-page:hello:", false,
                    Kind::kHello, ""}),
    [](const testing::TestParamInfo<ChannelCase>& info) { return info.param.what; });

}  // namespace
}  // namespace ardentia
