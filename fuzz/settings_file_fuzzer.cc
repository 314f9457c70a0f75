// The user settings file: any bytes as its text. Reading it twice gives the same values;
// the file the client writes back (missing values filled in, then all three written at
// exit) is still a settings file, reads back exactly the values written, and writing the
// same values again changes nothing else.
#include <climits>
#include <string>

#include "config/settings_store.h"
#include "fuzz_support.h"

namespace {

using ardentia::ReadSettingsValue;
using ardentia::SettingsTextWithValue;

// In the order the store reads them, then the order it writes them back.
constexpr const char* kReadOrder[] = {"UseHotKey", "AlwaysTop", "HotKey"};
constexpr const char* kWriteOrder[] = {"AlwaysTop", "UseHotKey", "HotKey"};

struct Values {
  int use_hot_key = 0, always_top = 0, hot_key = 0;
  int& operator[](std::string_view name) {
    return name == "UseHotKey" ? use_hot_key : name == "AlwaysTop" ? always_top : hot_key;
  }
};

std::string WriteBack(std::string text, Values& values) {
  for (const char* name : kWriteOrder) {
    std::optional<std::string> next = SettingsTextWithValue(text, name, std::to_string(values[name]));
    FUZZ_CHECK(next.has_value());
    text = std::move(*next);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = ardentia::fuzz::AsText(data, size);
  Values values;
  std::string file(text);
  for (const char* name : kReadOrder) {
    const std::optional<int> first = ReadSettingsValue(text, name);
    FUZZ_CHECK(ReadSettingsValue(std::string(text), name) == first);
    if (first) {
      values[name] = *first;
      continue;
    }
    // The store puts the field's value in place of one it cannot take. A text that is no
    // settings file at all is set aside, and the client starts a new one.
    std::optional<std::string> next = SettingsTextWithValue(file, name, std::to_string(values[name]));
    if (!next) next = SettingsTextWithValue("", name, std::to_string(values[name]));
    FUZZ_CHECK(next.has_value());
    file = std::move(*next);
  }
  for (const char* name : kReadOrder) FUZZ_CHECK(ReadSettingsValue(file, name) == values[name]);

  // At exit the values go back; the user may have changed one meanwhile.
  values.hot_key = size > 0 ? static_cast<int>(data[0]) * 1000003 - INT_MAX / 2 : INT_MIN;
  const std::string written = WriteBack(file, values);
  for (const char* name : kReadOrder) FUZZ_CHECK(ReadSettingsValue(written, name) == values[name]);
  // Writing the same values again keeps them; the text stays as it is, except that GLib
  // takes one carriage return off a line that ends in several each time it writes.
  const std::string rewritten = WriteBack(written, values);
  for (const char* name : kReadOrder) FUZZ_CHECK(ReadSettingsValue(rewritten, name) == values[name]);
  if (written.find('\r') == std::string::npos) FUZZ_CHECK(rewritten == written);
  return 0;
}
