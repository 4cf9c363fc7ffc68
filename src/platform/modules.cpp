#include "platform/modules.h"

#include "platform/elffile.h"
#include "platform/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QPluginLoader>

#include <memory>
#include <vector>

namespace plat {

namespace {

struct Module {
    QObject* instance = nullptr;  // from a loader kept in Loaded()
    QString error;
};

// Every module loaded, for the rest of the program: it is never unloaded,
// also when another folder is chosen.
std::vector<std::unique_ptr<QPluginLoader>>& Loaded()
{
    static std::vector<std::unique_ptr<QPluginLoader>> loaded;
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
    return {own.filePath(fileName),
            QDir::cleanPath(own.filePath(QStringLiteral(KELVANE_MODULES_FROM_BIN "/") + fileName))};
}

QString Iid(const QJsonObject& metaData)
{
    return metaData.value(QLatin1String("IID")).toString();
}

// The plugin linked into this program that implements `iid`, if any.
QObject* StaticInstance(const char* iid)
{
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins()) {
        if (Iid(plugin.metaData()) == QLatin1String(iid))
            return plugin.instance();
    }
    return nullptr;
}

Module Load(const QString& fileName, const char* iid)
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
    // A file cut short would end the program with a bus error once mapped,
    // and the plugin loader maps it already to read its metadata.
    QString damage;
    if (!ElfFileIsWhole(path, &damage)) {
        module.error = QStringLiteral("module %1 cannot be loaded (%2)").arg(fileName, damage);
        return module;
    }
    const QString otherVersion = QStringLiteral("module %1 is not the one of version %2")
                                     .arg(QDir::toNativeSeparators(path), QLatin1String(kProgramVersion));
    auto loader = std::make_unique<QPluginLoader>(path);
    // Every symbol resolved now, so that a module that does not fit this
    // program fails here with the linker's reason, not later.
    loader->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    // The interface id is read from the metadata, before the module's code
    // is loaded; a file without metadata is refused by load() with Qt's reason.
    const QJsonObject metaData = loader->metaData();
    if (!metaData.isEmpty() && Iid(metaData) != QLatin1String(iid)) {
        module.error = otherVersion;
        return module;
    }
    if (!loader->load()) {
        module.error = QStringLiteral("module %1 cannot be loaded (%2)").arg(fileName, loader->errorString());
        return module;
    }
    QObject* instance = loader->instance();
    if (!instance || !instance->qt_metacast(iid)) {
        module.error = otherVersion;
        return module;
    }
    module.instance = instance;
    Loaded().push_back(std::move(loader));
    return module;
}

}  // namespace

void SetModuleFolder(const QString& folder)
{
    Folder() = folder;
    Tried().clear();
}

QObject* ModuleInstance(const QString& fileName, const char* iid, QString* error)
{
    if (QObject* linked = StaticInstance(iid))
        return linked;
    auto found = Tried().find(fileName);
    if (found == Tried().end())
        found = Tried().insert(fileName, Load(fileName, iid));
    if (!found->instance && error)
        *error = found->error;
    return found->instance;
}

}  // namespace plat
