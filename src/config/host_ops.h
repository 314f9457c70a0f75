// The client's few operations on the host outside its own windows: its executable's
// path, starting another program, opening an address with the user's default program.
#ifndef ARDENTIA_CONFIG_HOST_OPS_H
#define ARDENTIA_CONFIG_HOST_OPS_H

#include <string>
#include <string_view>

namespace ardentia {

// whole: the running executable's full path (M). Otherwise the client directory: M up to,
// not including, its last '/'. A path without '/' is returned whole in both forms. The
// executable is the client's own file, also when it was started through the dynamic
// loader (`ld.so ./client`); empty when that file cannot be told for sure.
std::string GetModulePath(bool whole);

// True when the client was started through the dynamic loader: the program the system
// started, /proc/self/exe, is then the loader's file, not the client's.
bool StartedThroughLoader();

// A path that names the client's running executable file: /proc/self/exe, which follows
// the file wherever it is renamed; started through the loader, the client's own file as
// it is named now. Empty when it cannot be told.
std::string RunningImagePath();
// The directory form of a given path, by the same rule.
std::string ModuleDirectory(std::string_view path);

// Starts the program named by the first token of `command_line` (quoted by the caller
// when it holds blanks), detached, with the client's environment and working folder;
// no shell runs. False when nothing could be started.
bool LaunchProcess(std::string_view command_line);

// Opens an address (or a file path) with the user's default program; failures are not
// reported.
void OpenWithShell(std::string_view target);

}  // namespace ardentia

#endif
