#include "ui/viewer.h"

#include "platform/files.h"
#include "state/programstate.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeySequence>

#include <optional>

namespace ui {

namespace {

DesktopOpener& Opener()
{
    static DesktopOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

}  // namespace

void SetDesktopOpener(DesktopOpener opener)
{
    static const DesktopOpener standard = Opener();
    Opener() = opener ? std::move(opener) : standard;
}

TViewerForm::TViewerForm(const QString& path, const QString& text, QWidget* parent)
    : QPlainTextEdit(parent), path_(path)
{
    setObjectName(QStringLiteral("ViewerForm"));
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - GPS Kelvane"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setPlainText(text);
    resize(640, 480);

    // Esc and Ctrl+W close the window, as in the desktop's text viewers.
    auto* closeWindow = new QAction(QStringLiteral("Close"), this);
    closeWindow->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    closeWindow->setShortcutContext(Qt::WindowShortcut);
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    addAction(closeWindow);
}

TViewerForm* OpenTextFile(const QString& fileName, QWidget* parent)
{
    // The file of the program directory, wherever the current directory is.
    const QString path = QDir(state::State().ProgramDir).absoluteFilePath(fileName);
    // A file that is there is read first, with the checks of every reading:
    // a named pipe, a device or a huge file is refused with a message, not
    // read without end here nor handed to a viewer. A missing file still goes
    // to the viewer, which says so itself.
    std::optional<QByteArray> bytes;
    if (QFileInfo::exists(path))
        bytes = plat::ReadFileBytes(path);
    if (Opener()(QUrl::fromLocalFile(path)) || !bytes)
        return nullptr;
    // Lines end at CR LF, LF or CR.
    QString text = QString::fromUtf8(*bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto* viewer = new TViewerForm(path, text, parent);
    viewer->show();
    return viewer;
}

}  // namespace ui
