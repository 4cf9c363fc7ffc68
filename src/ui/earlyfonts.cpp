#include "ui/earlyfonts.h"

#include <dlfcn.h>

#include <system_error>

namespace ui {

EarlyFonts::EarlyFonts()
{
    // Looked up in what is loaded already rather than linked: the program
    // then names no library of its own for it, and a Qt without fontconfig
    // simply reads nothing ahead. FcInit is safe to call from any thread; Qt's
    // own call later finds the configuration loaded.
    using InitFunction = int (*)();
    const auto init = reinterpret_cast<InitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init)
        return;
    try {
        thread_ = std::thread([init] { init(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt reads the configuration when it needs it.
    }
}

void EarlyFonts::Wait()
{
    if (thread_.joinable())
        thread_.join();
}

}  // namespace ui
