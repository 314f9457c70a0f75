#include "app/korvex_app.h"

int main(int argc, char** argv) {
  ardentia::CKorvexApp app;
  return app.Run(argc, argv);
}
