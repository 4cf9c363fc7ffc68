// Modules: parts of the program in shared objects of their own, loaded when
// first used, so that the libraries only they need are not loaded when the
// program starts. A module is looked for in the program's own folder (the
// build tree), then in the installed module folder relative to it. Each one
// exports kModuleVersionSymbol, a function returning the version of the
// program it was built with; a module of another version is not used.
#pragma once

#include "platform/version.h"

#include <QFunctionPointer>
#include <QString>

namespace plat {

inline constexpr char kModuleVersionSymbol[] = "kelvane_module_version";
using ModuleVersionFunction = const char* (*)();

// A module's version entry: one line in each module's source.
#define KELVANE_MODULE_VERSION_ENTRY \
    extern "C" Q_DECL_EXPORT const char* kelvane_module_version() { return plat::kProgramVersion; }

// Looks for every module in `folder` alone from now on (tests), and forgets
// what was tried before. An empty folder: the program's folders again.
void SetModuleFolder(const QString& folder);

// The entry `symbol` of the module `fileName` ("kelvane-gps.so"). The module
// is loaded at the first call, with all its symbols resolved, and stays
// loaded; a file that is not a whole ELF object (ElfFileIsWhole) is refused
// before it is mapped. Nothing when it cannot be used, and `error` says why
// ("module kelvane-gps.so is not installed", "... cannot be loaded (reason)",
// "... is not the one of version 1.0.0"); a module that failed is not tried
// again.
QFunctionPointer ModuleEntry(const QString& fileName, const char* symbol, QString* error);

// The same entry as a function of type F.
template <class F>
F ModuleFunction(const char* fileName, const char* symbol, QString* error)
{
    return reinterpret_cast<F>(ModuleEntry(QLatin1String(fileName), symbol, error));
}

}  // namespace plat
