// demo-portal: the portal the default deployment points at, on the loopback addresses.
//
//   demo-portal [--port N] [--offer VERSION] [--offer-installer FILE] [--log FILE]
//               [--config FILE] [--seed FILE] [--ready-file FILE] [--corrupt-installer]
//               [--load-beacon] [--hold-enter] [--stall-update]
//
// Exit status: 0 after SIGINT or SIGTERM, 1 when it cannot start (port taken, files
// missing), 2 for bad options.
#include <glib-unix.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sodium.h>

#include <cstdio>
#include <string>

#include "base/main_loop_source.h"
#include "config/client_config.h"
#include "net/installer_identity.h"
#include "portal_logic.h"
#include "portal_server.h"
#include "request_log.h"
#include "update_signer.h"

namespace {

// Writes the message to stderr with the tool's prefix and returns 1, the exit status for a portal
// that cannot start, so each caller can simply return its value from main.
int Fail(const std::string& message) {
  fprintf(stderr, "demo-portal: %s\n", message.c_str());
  return 1;
}

// Quits the GMainLoop passed as user data. It returns G_SOURCE_CONTINUE, so the source stays
// installed until main removes it after the loop ends, and a second signal only quits again.
gboolean OnQuitSignal(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_CONTINUE;
}

// Handles SIGUSR1 by releasing a held entry on the DemoPortal passed as user data. The portal must
// outlive this source, which main removes before the portal is destroyed.
gboolean OnEnterSignal(gpointer portal) {
  static_cast<demoportal::DemoPortal*>(portal)->ReleaseEnter();
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  gint port = demoportal::kDefaultPort;
  g_autofree gchar* offer = nullptr;
  g_autofree gchar* offer_installer = nullptr;
  g_autofree gchar* log_path = nullptr;
  g_autofree gchar* config_path = nullptr;
  g_autofree gchar* seed_path = nullptr;
  g_autofree gchar* ready_file = nullptr;
  gboolean corrupt_installer = FALSE;
  gboolean load_beacon = FALSE;
  gboolean hold_enter = FALSE;
  gboolean stall_update = FALSE;
  // GOption reads this array up to the all-null entry at its end, so that terminator must stay
  // last.
  const GOptionEntry entries[] = {
      {"port", 'p', 0, G_OPTION_ARG_INT, &port,
       "Port on the loopback addresses (default 47800; 0 picks a free one)", "N"},
      {"offer", 0, 0, G_OPTION_ARG_STRING, &offer,
       "Client version the update description offers (default: the client's own, or the "
       "version the offered installer states)",
       "VERSION"},
      {"offer-installer", 0, 0, G_OPTION_ARG_FILENAME, &offer_installer,
       "Offer this installer (signed at its build: FILE.sig beside it) instead of the demo one",
       "FILE"},
      {"log", 0, 0, G_OPTION_ARG_FILENAME, &log_path,
       "Append one JSON line per request to FILE", "FILE"},
      {"config", 0, 0, G_OPTION_ARG_FILENAME, &config_path,
       "The deployment's configuration document (pwKey, updateKey)", "FILE"},
      {"seed", 0, 0, G_OPTION_ARG_FILENAME, &seed_path,
       "Ed25519 seed (base64) that signs the demo installer", "FILE"},
      {"ready-file", 0, 0, G_OPTION_ARG_FILENAME, &ready_file,
       "Write the portal's address to FILE once it listens; removed at exit", "FILE"},
      {"corrupt-installer", 0, 0, G_OPTION_ARG_NONE, &corrupt_installer,
       "Serve an installer that does not match its signature", nullptr},
      {"load-beacon", 0, 0, G_OPTION_ARG_NONE, &load_beacon,
       "The login and game pages request /client/loaded?t=<ms>&page=<path> on their load "
       "event (benchmarks)", nullptr},
      {"hold-enter", 0, 0, G_OPTION_ARG_NONE, &hold_enter,
       "The login page enters the game when the portal gets SIGUSR1 (benchmarks)", nullptr},
      {"stall-update", 0, 0, G_OPTION_ARG_NONE, &stall_update,
       "The update description stops half way and never ends (benchmarks)", nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};
  g_autoptr(GOptionContext) context = g_option_context_new("- the Ardentia demo portal");
  g_option_context_add_main_entries(context, entries, nullptr);
  g_autoptr(GError) error = nullptr;
  // Parsing removes the recognised options from argc and argv. An unknown option or a malformed
  // value exits with status 2.
  if (!g_option_context_parse(context, &argc, &argv, &error)) {
    fprintf(stderr, "demo-portal: %s (see --help)\n", error->message);
    return 2;
  }
  // After parsing, anything left beyond argv[0] is a stray positional argument. Port 0 passes this
  // check, while an empty --offer is rejected.
  if (argc > 1 || port < 0 || port > 65535 || (offer != nullptr && *offer == '\0')) {
    fprintf(stderr, "demo-portal: bad arguments (see --help)\n");
    return 2;
  }
  // libsodium must be initialised before the signer and the portal use it; a negative result means
  // it cannot be used.
  if (sodium_init() < 0) return Fail("libsodium cannot start");

  // The signing key for user-information requests comes from the deployment itself.
  const std::string config_file = config_path != nullptr ? config_path : DEMO_PORTAL_DEFAULT_CONFIG;
  g_autofree gchar* bytes = nullptr;
  gsize len = 0;
  // The one GError is reused for every file operation below. Each failure returns straight away,
  // so a later call never finds it already set.
  if (!g_file_get_contents(config_file.c_str(), &bytes, &len, &error)) {
    return Fail(std::string("cannot read the configuration: ") + error->message);
  }
  ardentia::ClientConfig config;
  config.LoadDocument(std::string_view(bytes, len));
  // A document that yields no UserClientAbout is treated as not being a client configuration at
  // all.
  if (config.UserClientAbout().empty()) {
    return Fail(config_file + " is not a client configuration document");
  }

  std::string problem;
  auto signer = demoportal::UpdateSigner::FromSeedFile(
      seed_path != nullptr ? seed_path : DEMO_PORTAL_DEFAULT_SEED, &problem);
  if (!signer) return Fail(problem);
  // A mismatch only warns: the portal still runs, and clients checking against updateKey will
  // reject the installer it signs.
  if (signer->PublicKeyBase64() != config.GetAttribute("updateKey")) {
    fprintf(stderr,
            "demo-portal: warning: the signing seed does not match the deployment's "
            "updateKey; its clients will refuse the demo installer\n");
  }

  demoportal::RequestLog log;
  if (log_path != nullptr && !log.OpenFile(log_path, &problem)) return Fail(problem);

  // Signals are caught before anyone can learn that the portal listens, so a stop request
  // right after the ready file appears still ends it in order.
  g_autoptr(GMainLoop) loop = g_main_loop_new(nullptr, FALSE);
  ardentia::MainLoopSource int_source, term_source;  // removed before the loop goes
  int_source.Set(g_unix_signal_add(SIGINT, OnQuitSignal, loop));
  term_source.Set(g_unix_signal_add(SIGTERM, OnQuitSignal, loop));

  demoportal::PortalSettings settings;
  settings.product = config.UserClientAbout();
  settings.offer_version = offer != nullptr ? offer : ardentia::kClientVersion;
  if (offer_installer != nullptr) {
    const std::string signature_file = std::string(offer_installer) + ".sig";
    g_autofree gchar* installer = nullptr;
    gsize installer_len = 0;
    g_autofree gchar* signature = nullptr;
    // The signature file is read only if the installer was read, so error always describes
    // whichever read failed. The signature is read as text, without its length.
    if (!g_file_get_contents(offer_installer, &installer, &installer_len, &error) ||
        !g_file_get_contents(signature_file.c_str(), &signature, nullptr, &error)) {
      return Fail(std::string("cannot read the installer or its signature: ") + error->message);
    }
    settings.installer.assign(installer, installer_len);
    // g_strstrip trims surrounding whitespace in place, such as the newline at the end of the .sig
    // file, and returns the same buffer.
    settings.installer_signature = g_strstrip(signature);
    const auto identity = ardentia::ReadInstallerIdentity(settings.installer);
    if (!identity) return Fail(std::string(offer_installer) + " is not a client installer");
    // Offered as what it says it is, unless asked to offer it as something else.
    if (offer == nullptr) settings.offer_version = identity->version;
  }
  settings.screenshot_file = DEMO_PORTAL_SCREENSHOT;
  settings.pw_key = config.PwKey();
  settings.corrupt_installer = corrupt_installer;
  settings.load_beacon = load_beacon;
  settings.hold_enter = hold_enter;
  settings.stall_update = stall_update;
  // The log is declared before the portal, so it is destroyed after it and the pointer stays valid
  // for the portal's whole life.
  demoportal::DemoPortal portal(std::move(settings), std::move(signer), &log);
  // The address below uses portal.port() rather than port, so with --port 0 it names the port
  // actually bound.
  if (!portal.Listen(port, &problem)) return Fail(problem);
  ardentia::MainLoopSource enter_source;
  // SIGUSR1 is caught only from here on. Until this point the signal's default action, which ends
  // the process, still applies.
  enter_source.Set(g_unix_signal_add(SIGUSR1, OnEnterSignal, &portal));

  const std::string address = "http://127.0.0.1:" + std::to_string(portal.port()) + "/";
  if (ready_file != nullptr &&
      !g_file_set_contents(ready_file, (address + "\n").c_str(), -1, &error)) {
    return Fail(std::string("cannot write the ready file: ") + error->message);
  }
  printf("demo-portal: listening on http://localhost:%d/ (Ctrl+C stops it)\n", portal.port());
  fflush(stdout);

  g_main_loop_run(loop);
  // The signal sources are removed before the loop is unreffed and the portal destroyed, so no
  // handler can run with a dangling pointer.
  int_source.Remove();
  term_source.Remove();
  enter_source.Remove();
  // The ready file is removed only on this path, after a clean stop by SIGINT or SIGTERM.
  if (ready_file != nullptr) g_unlink(ready_file);
  return 0;
}
