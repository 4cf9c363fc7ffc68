// A module for the tests of the module loader: its version is the build's
// or another (KELVANE_TEST_MODULE_VERSION), and it has one entry.
#include <QtGlobal>

extern "C" {

Q_DECL_EXPORT const char* kelvane_module_version() { return KELVANE_TEST_MODULE_VERSION; }

Q_DECL_EXPORT int kelvane_test_answer() { return 42; }
}
