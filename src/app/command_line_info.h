// The two informational options: `--help` and `--version`, each as the only argument, print
// to standard output and end the process with status 0 before the toolkit starts, so they
// work without a display and create or write nothing. A game URL never begins with "--",
// so the launch argument is unaffected.
#ifndef ARDENTIA_APP_COMMAND_LINE_INFO_H
#define ARDENTIA_APP_COMMAND_LINE_INFO_H

#include <cstdio>
#include <optional>
#include <string>

namespace ardentia {

// "<name> <version>\n".
std::string VersionText(const std::string& name);
// The usage: the launch argument, the start parameter in the file name, the options.
std::string HelpText(const std::string& name);

// When the command line is exactly `<program> --help` or `<program> --version`: writes the
// answer to `out` and returns the exit status (0, or 1 when it cannot be written).
// Nothing otherwise. The name is the deployment's userClientAbout.
std::optional<int> AnswerInformationRequest(int argc, char** argv, std::FILE* out);

}  // namespace ardentia

#endif
