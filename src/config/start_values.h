// The two start values the client derives from its command line: the start parameter
// carried in the executable's file name (Client_u82731.run -> "u82731") and the launch
// argument (a game address given as the second token).
#ifndef ARDENTIA_CONFIG_START_VALUES_H
#define ARDENTIA_CONFIG_START_VALUES_H

#include <string>
#include <string_view>
#include <vector>

namespace ardentia {

// The text after the last '_' of the token's file name (after its last `separator`, which
// must stand at position 1 or later), up to the first '(' or '.'. Empty when there is no
// such separator, no such underscore at position 1 or later of the file name, or neither
// '(' nor '.' after it.
std::string DeriveStartParameter(std::string_view first_token, char separator = '/');

// The second token whole, or empty when there are fewer than two.
std::string LaunchArgument(const std::vector<std::string>& tokens);

}  // namespace ardentia

#endif
