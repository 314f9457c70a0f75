# Instrumented builds, each in a build folder of its own (scripts/test.sh makes them):
#   -DARDENTIA_SANITIZE=address,undefined   ASan and UBSan; every report stops the program
#   -DARDENTIA_SANITIZE=thread              ThreadSanitizer
#   -DARDENTIA_FUZZ=ON                      libFuzzer targets in fuzz/ (clang only); all code
#                                           built with coverage for the fuzzer, ASan and UBSan
# The options reach every target, the client's library as much as the programs using it.

set(ARDENTIA_SANITIZE "" CACHE STRING
    "Sanitizers for every target, as -fsanitize takes them (address,undefined or thread)")
option(ARDENTIA_FUZZ "Build the fuzz targets (clang, libFuzzer, ASan and UBSan)" OFF)

if(ARDENTIA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ARDENTIA_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  if(ARDENTIA_SANITIZE)
    message(FATAL_ERROR "ARDENTIA_FUZZ brings its own sanitizers; leave ARDENTIA_SANITIZE empty")
  endif()
  # fuzzer-no-link: coverage feedback in the library code; the targets link libFuzzer.
  set(ardentia_sanitize_flags -fsanitize=fuzzer-no-link,address,undefined)
  set(ardentia_sanitize_link -fsanitize=address,undefined)
elseif(ARDENTIA_SANITIZE)
  set(ardentia_sanitize_flags -fsanitize=${ARDENTIA_SANITIZE})
  set(ardentia_sanitize_link -fsanitize=${ARDENTIA_SANITIZE})
endif()

if(ardentia_sanitize_flags)
  # Undefined behaviour aborts like a memory error instead of printing and going on.
  add_compile_options(${ardentia_sanitize_flags} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(${ardentia_sanitize_link})
endif()
