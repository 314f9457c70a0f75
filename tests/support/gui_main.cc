// main() of the GUI tests: GTK comes up on the test's private display (with-x.sh).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>

int main(int argc, char** argv) {
  // Listing needs no display; look before InitGoogleTest takes its flags out of argv.
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing |= std::strcmp(argv[i], "--gtest_list_tests") == 0;
  testing::InitGoogleTest(&argc, argv);
  if (!listing && !gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "gui_tests: no display\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
