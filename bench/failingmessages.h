// A message sink for the window benchmarks: a message would stop a
// benchmark, so any one ends it with the message on standard output.
#pragma once

#include "platform/messages.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace bench {

class FailingMessages : public plat::MessageSink {
public:
    void ShowError(const QString& text) override { Fail("error", text); }
    void ShowInfo(const QString& text) override { Fail("information", text); }

private:
    static void Fail(const char* kind, const QString& text)
    {
        std::printf("unexpected %s message: %s\n", kind, qPrintable(text));
        std::exit(1);
    }
};

}  // namespace bench
