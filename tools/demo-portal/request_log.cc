/*
 * Turns each request entry into one compact JSON line stamped with the current UTC time, appends
 * it to an optional file and keeps the latest lines in memory for Text. Format is static and
 * builds the line from the entry alone; Record adds the time, writes and keeps; OpenFile may be
 * called at any time to switch the file.
 */
#include "request_log.h"

#include <glib.h>
#include <json-glib/json-glib.h>

#include "base/gobject_ref.h"

namespace demoportal {
namespace {

// JSON strings must be UTF-8; a header or path with other bytes gets U+FFFD for them.
std::string Utf8(const std::string& s) {
  g_autofree gchar* valid = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
  return valid;
}

}  // namespace

RequestLog::~RequestLog() {
  if (file_ != nullptr) fclose(file_);
}

bool RequestLog::OpenFile(const std::string& path, std::string* error) {
  // The new file is opened before the old one is closed, so a failed open leaves logging to the
  // previous file unchanged.
  FILE* f = fopen(path.c_str(), "a");
  if (f == nullptr) {
    *error = "cannot open the request log " + path + ": " + g_strerror(errno);
    return false;
  }
  if (file_ != nullptr) fclose(file_);
  file_ = f;
  return true;
}

std::string RequestLog::Format(const RequestLogEntry& entry, const std::string& iso_time) {
  const auto holder = ardentia::GObjectRef<JsonBuilder>::Take(json_builder_new());
  JsonBuilder* b = holder.get();
  json_builder_begin_object(b);
  json_builder_set_member_name(b, "time");
  json_builder_add_string_value(b, iso_time.c_str());
  json_builder_set_member_name(b, "method");
  json_builder_add_string_value(b, Utf8(entry.method).c_str());
  json_builder_set_member_name(b, "path");
  json_builder_add_string_value(b, Utf8(entry.path).c_str());
  json_builder_set_member_name(b, "status");
  json_builder_add_int_value(b, entry.status);
  json_builder_set_member_name(b, "user_agent");
  json_builder_add_string_value(b, Utf8(entry.user_agent).c_str());
  json_builder_set_member_name(b, "headers");
  json_builder_begin_object(b);
  for (const auto& [name, value] : entry.headers) {
    json_builder_set_member_name(b, Utf8(name).c_str());
    json_builder_add_string_value(b, Utf8(value).c_str());
  }
  json_builder_end_object(b);
  json_builder_end_object(b);
  g_autoptr(JsonNode) root = json_builder_get_root(b);
  // Non-pretty output puts the whole object on one line, which the one-object-per-line format
  // needs.
  g_autofree gchar* text = json_to_string(root, FALSE);
  return text;
}

void RequestLog::Record(const RequestLogEntry& entry) {
  g_autoptr(GDateTime) now = g_date_time_new_now_utc();
  g_autofree gchar* iso = g_date_time_format_iso8601(now);
  const std::string line = Format(entry, iso);
  if (file_ != nullptr) {
    fputs(line.c_str(), file_);
    fputc('\n', file_);
    // Flushed after every line so a reader of the file sees each request as soon as it is
    // recorded.
    fflush(file_);
  }
  lines_.push_back(std::move(line));
  // Past kKeptLines (10000) the oldest line is dropped, so /__log returns at most the latest
  // 10000.
  if (lines_.size() > kKeptLines) lines_.pop_front();
}

std::string RequestLog::Text() const {
  std::string out;
  for (const std::string& l : lines_) {
    out += l;
    out += '\n';
  }
  return out;
}

}  // namespace demoportal
