#include "app/korvex_app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <csignal>

#include "app/main_frame.h"
#include "app/startup_guard.h"
#include "config/client_config.h"
#include "config/start_values.h"
#include "net/http_transfer.h"
#include "skin/picture_prefetch.h"

namespace ardentia {

std::string ProgramClass(const std::string& user_client_about) {
  return "Velmora." + user_client_about + ".1";
}

std::string FirstToken(const char* argv0) {
  std::string token = argv0 != nullptr ? argv0 : "";
  if (!token.empty() && token.find('/') == std::string::npos) {
    g_autofree gchar* found = g_find_program_in_path(token.c_str());
    if (found != nullptr) token = found;
  }
  return token;
}

namespace {

bool g_loop_ended = false;

gboolean OnTerminationSignal(gpointer) {
  // An interrupted client shuts down the way every exit does.
  if (CMainFrame* frame = MainFrame()) {
    PostCommand(frame->handle(), kIdAppExit);
  } else {
    EndMessageLoop();
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void EndMessageLoop() {
  g_loop_ended = true;
  if (gtk_main_level() > 0) gtk_main_quit();
}

bool MessageLoopEnded() { return g_loop_ended; }

CKorvexApp::CKorvexApp() = default;
CKorvexApp::~CKorvexApp() = default;

bool CKorvexApp::InitInstance(int argc, char** argv) {
  // Without a display nothing is created: no configuration is read, no file is written.
  // The client's windows rely on X11 features (per-pixel alpha or shapes, placement);
  // on a Wayland session it runs through XWayland. Limiting the backends also keeps
  // the others from creating folders while they probe for a display.
  gdk_set_allowed_backends("x11");
  // Before the toolkit connects to any bus (on GDBus's own thread) and before the download
  // worker starts: see HttpTransfer::RegisterTypes.
  HttpTransfer::RegisterTypes();
  StartupGuard::Step("opening the display");
  // The start values come from the command line as given. GTK would take its own options
  // (--class, --name, --display, --gtk-module, ...) out of it and act on them, so it is
  // given the program name alone.
  std::vector<std::string> tokens;
  for (int i = 0; i < argc; ++i) tokens.emplace_back(argv[i] != nullptr ? argv[i] : "");
  char* gtk_args[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  int gtk_argc = argc > 0 ? 1 : 0;
  char** gtk_argv = gtk_args;
  if (!gtk_init_check(&gtk_argc, &gtk_argv)) {
    std::fprintf(stderr,
                 "%s: cannot open the display. The client needs a graphical desktop "
                 "session (X11 or XWayland); is DISPLAY set?\n",
                 argc > 0 && argv[0] != nullptr ? argv[0] : "client");
    return false;
  }

  // The pictures decode on a thread of their own while the configuration is read and the
  // frame starts its work; the windows take them from there.
  prefetch_ = std::make_unique<PicturePrefetch>(CImageEx::DisplayScale());

  const std::string start_parameter =
      DeriveStartParameter(FirstToken(argc > 0 ? argv[0] : nullptr), '/');
  const std::string launch_argument = LaunchArgument(tokens);

  StartupGuard::Step("reading the configuration");
  config_ = ClientConfig::Instance();

  gdk_set_program_class(ProgramClass(config_->UserClientAbout()).c_str());

  g_unix_signal_add(SIGINT, OnTerminationSignal, nullptr);
  g_unix_signal_add(SIGTERM, OnTerminationSignal, nullptr);

  StartupGuard::Step("creating the main frame");
  main_frame_ = std::make_unique<CMainFrame>();
  main_frame_->SetStartValues(start_parameter, launch_argument);
  if (!main_frame_->Create()) {
    // The frame is the main window: a frame that failed to come up ends the process.
    main_frame_.reset();
  }
  // Pictures wanted later (a fresh game window, a button's new state) decode as ever.
  prefetch_.reset();
  return true;
}

int CKorvexApp::ExitInstance() {
  main_frame_.reset();
  if (config_ != nullptr) {
    ClientConfig::DestroyInstance();
    config_ = nullptr;
  }
  return 0;
}

int CKorvexApp::Run(int argc, char** argv) {
  StartupGuard guard(argc > 0 && argv[0] != nullptr ? argv[0] : "client");
  if (!InitInstance(argc, argv)) return 1;
  // A termination signal during start-up is answered here, once the start-up is done.
  if (guard.Finish()) EndMessageLoop();
  if (main_frame_ && !MessageLoopEnded()) gtk_main();
  return ExitInstance();
}

}  // namespace ardentia
