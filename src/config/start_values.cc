/*
 * Extracts the start parameter from the executable's file name and the launch argument from the
 * command-line tokens; both are empty on malformed input.
 */
#include "config/start_values.h"

namespace ardentia {

std::string DeriveStartParameter(std::string_view token, char separator) {
  size_t sep = token.rfind(separator);
  if (sep == std::string_view::npos || sep == 0) return {};
  std::string_view name = token.substr(sep + 1);
  size_t underscore = name.rfind('_');
  if (underscore == std::string_view::npos || underscore == 0) return {};
  std::string_view segment = name.substr(underscore + 1);
  // For "/opt/Client_u82731.run" the segment is "u82731.run" and the result is "u82731".
  size_t end = segment.find_first_of("(.");
  if (end == std::string_view::npos) return {};
  return std::string(segment.substr(0, end));
}

std::string LaunchArgument(const std::vector<std::string>& tokens) {
  return tokens.size() >= 2 ? tokens[1] : std::string();
}

}  // namespace ardentia
