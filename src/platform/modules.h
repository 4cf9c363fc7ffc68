// Modules: parts of the program whose libraries are heavy (the GPS links,
// printing), built as Qt plugins and loaded when first used, so that starting
// the program loads none of their libraries. Each module has an interface
// class declared with Q_DECLARE_INTERFACE and an interface id made by
// KELVANE_MODULE_IID, which carries the program's version: a module of
// another version does not match and is not used.
//
// A program that links a module's plugin in statically (qt_add_plugin
// STATIC) uses that one. Otherwise the plugin file is looked for in the
// program's own folder (the build tree), then in the installed module folder
// relative to it, and nowhere else: not in the working directory, not along
// Qt's plugin paths.
#pragma once

#include "platform/version.h"

#include <QObject>
#include <QString>

// The interface id of the module interface `name` of this version.
#define KELVANE_MODULE_IID(name) "org.kelvane.GPSKelvane." name "/" KELVANE_VERSION

namespace plat {

// Looks for every module in `folder` alone from now on (tests), and forgets
// what was tried before. An empty folder: the program's folders again.
void SetModuleFolder(const QString& folder);

// The plugin object of module `fileName` ("kelvane-gps.so") that implements
// the interface `iid`. The file is loaded at the first call, with all its
// symbols resolved, and stays loaded; a file that is not a whole ELF object
// (ElfFileIsWhole) is refused before it is mapped. Nothing when it cannot be
// used, and `error` says why ("module kelvane-gps.so is not installed",
// "... cannot be loaded (reason)", "... is not the one of version 1.0.0");
// a module that failed is not tried again.
QObject* ModuleInstance(const QString& fileName, const char* iid, QString* error);

// The same as the interface it implements.
template <class Interface>
Interface* Module(const char* fileName, QString* error)
{
    return qobject_cast<Interface*>(
        ModuleInstance(QLatin1String(fileName), qobject_interface_iid<Interface*>(), error));
}

}  // namespace plat
