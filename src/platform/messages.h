// Modal message boxes with one "OK" button. The windows show messages through
// this interface so that tests can record them instead of showing boxes.
#pragma once

#include <QString>

namespace plat {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // An error box (title "Error", error symbol); returns when it is closed.
    virtual void ShowError(const QString& text) = 0;
    // An information box (title "Information"); returns when it is closed.
    virtual void ShowInfo(const QString& text) = 0;
};

// The sink in use. The program installs its box-showing sink at start-up,
// tests a recording one. Without one, messages go to standard error.
MessageSink& Messages();
void SetMessages(MessageSink* sink);

}  // namespace plat
