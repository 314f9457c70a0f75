#include <cstdio>

#include "app/command_line_info.h"
#include "app/korvex_app.h"
#include "config/housekeeping.h"

int main(int argc, char** argv) {
  // --help and --version are answered before anything else starts.
  if (std::optional<int> status = ardentia::AnswerInformationRequest(argc, argv, stdout)) {
    return *status;
  }
  ardentia::EnableExecutableHousekeeping();
  ardentia::CKorvexApp app;
  return app.Run(argc, argv);
}
