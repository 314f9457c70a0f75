// The user settings store: three per-user values of the client, kept as decimal text in
// the key file ClientConfig::SettingsKeyPath
// ($XDG_CONFIG_HOME/Velmora/<userClientAbout>/settings.ini), group [Settings].
#ifndef ARDENTIA_CONFIG_SETTINGS_STORE_H
#define ARDENTIA_CONFIG_SETTINGS_STORE_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ardentia {

class ClientConfig;

inline constexpr char kSettingsGroup[] = "Settings";

// The largest settings file that is read. Three short values make a few dozen bytes; a
// file over 1 MiB is no file the client wrote, and reading and writing it at every start
// and exit would take seconds. It is kept aside like a corrupt one.
inline constexpr std::int64_t kSettingsFileLimit = 1024 * 1024;

// Reads "UseHotKey", "AlwaysTop" and "HotKey", in that order, into the record's fields.
// Value names match ignoring case. A value that is missing, not valid text, or 1024
// UTF-16 units long or longer is replaced at once by the field's current value as
// decimal text. When the file can be neither read nor created the fields keep their
// values and nothing is written. First it removes the temporary files an earlier client
// left in the settings folder when it died during a write.
void LoadUserSettings(ClientConfig& config);

// Stores one value as text in the settings file at `path` (written whole, by rename;
// through a symbolic link, which stays); true when the file was written. A value stored
// under the name in another letter case is replaced under that name. Other groups, keys
// and comments are kept. A file that is not a key file, or is larger than
// kSettingsFileLimit, is first kept aside as settings.ini.bad (or .bad.1, .bad.2, ...).
bool WriteSettingsValue(const std::string& path, std::string_view name, std::string_view text);

// Writes AlwaysTop, UseHotKey and HotKey, in that order, each on its own.
void WriteBackUserSettings(const ClientConfig& config);

// The two steps above on a settings file's text instead of the file. The value `name` as
// LoadUserSettings takes it: nothing when the text is not a key file (or is over
// kSettingsFileLimit) or the value would be replaced.
std::optional<int> ReadSettingsValue(std::string_view file_text, std::string_view name);
// The file's new text after WriteSettingsValue stored `text` under `name`; nothing when
// `file_text` is not a key file or is over kSettingsFileLimit (WriteSettingsValue would
// keep it aside and start anew).
std::optional<std::string> SettingsTextWithValue(std::string_view file_text,
                                                 std::string_view name, std::string_view text);

// A settings text read as atoi does: leading white space, an optional sign, the digits
// up to the first other character; no digits give 0. Beyond the int range it is clamped.
int ParseSettingsValue(std::string_view text);

}  // namespace ardentia

#endif
