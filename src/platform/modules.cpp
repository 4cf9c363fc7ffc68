#include "platform/modules.h"

#include "platform/elffile.h"
#include "platform/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

#include <memory>
#include <vector>

namespace plat {

namespace {

struct Module {
    QLibrary* library = nullptr;  // loaded, kept in Loaded()
    QString error;
};

// Every module loaded, for the rest of the program: it is never unloaded,
// also when another folder is chosen.
std::vector<std::unique_ptr<QLibrary>>& Loaded()
{
    static std::vector<std::unique_ptr<QLibrary>> loaded;
    return loaded;
}

QString& Folder()
{
    static QString folder;
    return folder;
}

QHash<QString, Module>& Tried()
{
    static QHash<QString, Module> tried;
    return tried;
}

QStringList Candidates(const QString& fileName)
{
    if (!Folder().isEmpty())
        return {QDir(Folder()).filePath(fileName)};
    const QDir own(QCoreApplication::applicationDirPath());
    return {own.filePath(fileName), QDir::cleanPath(own.filePath(QStringLiteral(KELVANE_MODULES_FROM_BIN "/") + fileName))};
}

Module Load(const QString& fileName)
{
    Module module;
    QString path;
    for (const QString& candidate : Candidates(fileName)) {
        if (QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        module.error = QStringLiteral("module %1 is not installed").arg(fileName);
        return module;
    }
    // A file cut short would end the program with a bus error once mapped.
    QString damage;
    if (!ElfFileIsWhole(path, &damage)) {
        module.error = QStringLiteral("module %1 cannot be loaded (%2)").arg(fileName, damage);
        return module;
    }
    // Every symbol resolved now, so that a module that does not fit this
    // program fails here with the linker's reason, not later.
    auto library = std::make_unique<QLibrary>(path);
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->load()) {
        module.error = QStringLiteral("module %1 cannot be loaded (%2)").arg(fileName, library->errorString());
        return module;
    }
    const auto version = reinterpret_cast<ModuleVersionFunction>(library->resolve(kModuleVersionSymbol));
    if (!version || QLatin1String(version()) != QLatin1String(kProgramVersion)) {
        module.error = QStringLiteral("module %1 is not the one of version %2").arg(QDir::toNativeSeparators(path), QLatin1String(kProgramVersion));
        library->unload();
        return module;
    }
    module.library = library.get();
    Loaded().push_back(std::move(library));
    return module;
}

}  // namespace

void SetModuleFolder(const QString& folder)
{
    Folder() = folder;
    Tried().clear();
}

QFunctionPointer ModuleEntry(const QString& fileName, const char* symbol, QString* error)
{
    auto found = Tried().find(fileName);
    if (found == Tried().end())
        found = Tried().insert(fileName, Load(fileName));
    QFunctionPointer entry = found->library ? found->library->resolve(symbol) : nullptr;
    if (!entry && error)
        *error = found->library ? QStringLiteral("module %1 has no entry %2").arg(fileName, QLatin1String(symbol)) : found->error;
    return entry;
}

}  // namespace plat
