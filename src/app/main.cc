#include "app/korvex_app.h"
#include "config/housekeeping.h"

int main(int argc, char** argv) {
  ardentia::EnableExecutableHousekeeping();
  ardentia::CKorvexApp app;
  return app.Run(argc, argv);
}
