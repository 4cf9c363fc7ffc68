// The help and readme files. They are handed to the desktop's viewer for
// text files, which runs as a separate program and is not waited for. Where
// no viewer can be started, the file is shown in a read-only window of our
// own, which Esc and Ctrl+W close. A missing file shows nothing and no
// message of this program; one that is no regular file or is larger than the
// program reads (platform/files.h) is refused with a message.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace ui {

// Opens a URL with the desktop's handler; false when none could be started.
using DesktopOpener = std::function<bool(const QUrl& url)>;

// Replaces the opener (tests); an empty function restores the default,
// QDesktopServices::openUrl.
void SetDesktopOpener(DesktopOpener opener);

// A read-only window showing one text file; it deletes itself when closed.
class TViewerForm : public QPlainTextEdit {
    Q_OBJECT

public:
    TViewerForm(const QString& path, const QString& text, QWidget* parent = nullptr);
    QString Path() const { return path_; }

private:
    QString path_;
};

// Shows the file `fileName` of the program directory. Returns the window of
// our own when one was opened, else nullptr. Throws plat::FileError when the
// file is there but cannot be read, is not a regular file or is too large;
// it is then neither handed to the viewer nor shown.
TViewerForm* OpenTextFile(const QString& fileName, QWidget* parent);

}  // namespace ui
