// The writing of the window's exports (positions, sheets, crib sheets).
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace ui {

// Writes `bytes` to `path` as plat::WriteFileAtomically does, but never over
// the program's own files: a path that is (by any link) "Setup.dat" of the
// program directory or a course file of its list is refused, and a named
// pipe that nobody reads fails at once instead of holding the window.
// Throws plat::FileError.
void WriteExportFile(const QString& path, const QByteArray& bytes);
// The same for content written block by block into the device given to
// `write` (see plat::WriteFileAtomicallyStreamed).
void WriteExportFile(const QString& path, const std::function<void(QIODevice&)>& write);

}  // namespace ui
