/*
 * Answers a lone --help or --version argument by writing a text that names the deployment's
 * product, and otherwise leaves the run to the caller. The name comes from the embedded document
 * or, failing that, the program's file name.
 */
#include "app/command_line_info.h"

#include <glib.h>

#include <cstring>

#include "config/client_config.h"

namespace ardentia {
namespace {

// The deployment's product name, read from the embedded document only: no settings are
// loaded and no housekeeping runs. The program's file name when the document has none.
std::string ProductName(const char* argv0) {
  ClientConfig config;
  config.LoadEmbeddedDocument();
  std::string name = config.UserClientAbout();
  // With no document name and a null argv0 the name stays empty, and the texts are built around an
  // empty name.
  if (name.empty() && argv0 != nullptr) {
    // g_autofree frees the GLib string at the end of the block, after the assignment has copied it
    // into name.
    g_autofree gchar* base = g_path_get_basename(argv0);
    name = base;
  }
  return name;
}

}  // namespace

std::string VersionText(const std::string& name) {
  return name + " " + kClientVersion + "\n";
}

std::string HelpText(const std::string& name) {
  return "Usage: " + name + " [GAME-URL]\n"
         "       " + name + " --help | --version\n"
         "\n"
         "Starts the " + name + " client: the portal's login window, or, given a GAME-URL,\n"
         "that game alone (leaving it ends the client). Started from a file named\n" +
         name + "_<parameter>.run, the client opens the game of the player <parameter> names.\n"
         "\n"
         "  --help     show this text and exit\n"
         "  --version  show the client's version and exit\n"
         "\n"
         "G_MESSAGES_DEBUG=Ardentia shows the client's own diagnostics; its warnings always\n"
         "go to standard error.\n"
         "The manual page " + name + "(6) names every file the client reads and writes.\n";
}

std::optional<int> AnswerInformationRequest(int argc, char** argv, std::FILE* out) {
  // Any other argument count, or any other single argument, gives nothing, so the caller goes on
  // to start the client.
  if (argc != 2 || argv[1] == nullptr) return std::nullopt;
  std::string text;
  if (std::strcmp(argv[1], "--help") == 0) {
    text = HelpText(ProductName(argv[0]));
  } else if (std::strcmp(argv[1], "--version") == 0) {
    text = VersionText(ProductName(argv[0]));
  } else {
    return std::nullopt;
  }
  // Gives 0 only when the whole text was written and flushed; a failed write or flush gives exit
  // status 1.
  const bool written = std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0;
  return written ? 0 : 1;
}

}  // namespace ardentia
