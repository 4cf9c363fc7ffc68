// The font system's configuration, read ahead. Reading fontconfig's
// configuration and font cache is a third of the work before the main
// window's first paint; it does not depend on the display, so it runs on a
// thread of its own while the application connects to the display. The first
// text of the first window then finds it ready.
#pragma once

#include <thread>

namespace ui {

class EarlyFonts {
public:
    // Starts the reading where the font library is loaded (it is, with Qt's
    // GUI library); otherwise does nothing.
    EarlyFonts();
    ~EarlyFonts() { Wait(); }
    EarlyFonts(const EarlyFonts&) = delete;
    EarlyFonts& operator=(const EarlyFonts&) = delete;

    // Waits for the reading; call it before the first widget is made, so that
    // Qt never reads the configuration a second time meanwhile.
    void Wait();

private:
    std::thread thread_;
};

}  // namespace ui
