/*
 * Routes messages to the sink last set, or to a static standard-error printer while that pointer
 * is null; the sink is not owned and must outlive its use.
 */
#include "messages.h"

#include <cstdio>

namespace plat {

namespace {

class StderrSink : public MessageSink {
public:
    void ShowError(const QString& text) override { std::fprintf(stderr, "Error: %s\n", qPrintable(text)); }
    void ShowInfo(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

StderrSink g_stderrSink;
MessageSink* g_sink = nullptr;

}  // namespace

MessageSink& Messages()
{
    return g_sink ? *g_sink : g_stderrSink;
}
void SetMessages(MessageSink* sink)
{
    g_sink = sink;
}

}  // namespace plat
