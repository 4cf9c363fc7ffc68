// A shared library that is no Qt plugin.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT int kelvane_test_answer()
{
    return 42;
}
