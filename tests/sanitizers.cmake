# Read by ctest in a build with KELVANE_SANITIZE: sanitizer options for every
# test and every program a test starts. A report stops the program with an
# error; leaks count, except inside the third-party libraries of lsan.supp.
# Options already in the environment come after these and win.
set(ENV{ASAN_OPTIONS} "halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:$ENV{ASAN_OPTIONS}")
set(ENV{LSAN_OPTIONS} "suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0:$ENV{LSAN_OPTIONS}")
set(ENV{UBSAN_OPTIONS} "halt_on_error=1:print_stacktrace=1:$ENV{UBSAN_OPTIONS}")
