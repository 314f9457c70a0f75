// CKorvexApp: the process's application object. It brings the client up in a fixed
// order (display, start values, configuration, program class, main frame), runs the
// message loop, and shuts down in order.
#ifndef ARDENTIA_APP_KORVEX_APP_H
#define ARDENTIA_APP_KORVEX_APP_H

#include <memory>
#include <string>
#include <vector>

namespace ardentia {

class CMainFrame;
class ClientConfig;

class CKorvexApp {
 public:
  CKorvexApp();
  ~CKorvexApp();

  // The whole life of the process; returns its exit status.
  int Run(int argc, char** argv);

  // Start-up; false when it fails (nothing runs then).
  bool InitInstance(int argc, char** argv);
  // Shutdown after the loop; returns the exit status.
  int ExitInstance();

 private:
  ClientConfig* config_ = nullptr;
  std::unique_ptr<CMainFrame> main_frame_;
};

// Ends the client's message loop: at once when it runs, and before it starts when the
// request comes during start-up. Every exit request ends here.
void EndMessageLoop();
// True once the loop has been asked to end.
bool MessageLoopEnded();

// "Velmora.%s.1" with userClientAbout: the program class of the client's windows.
std::string ProgramClass(const std::string& user_client_about);

// The first command-line token as the start-parameter derivation reads it: argv[0], or
// the path the shell found it at when it was started by bare name through PATH.
std::string FirstToken(const char* argv0);

}  // namespace ardentia

#endif
