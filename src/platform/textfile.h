// Whole text files as lists of lines.
// Reading: a line ends at CR LF, LF or CR; a NUL byte ends the text; a line
// break at the very end adds no line; lines are not trimmed. Bytes that are
// valid UTF-8 are read as UTF-8, anything else as Latin-1.
// Writing: the whole file, each line followed by CR LF, in UTF-8, through
// the atomic writer of files.h, so a crash or a full disk never leaves a
// truncated file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace plat {

// Splits raw file bytes into lines by the rules above.
QStringList SplitLines(const QByteArray& bytes);

// The bytes a list of lines is written as.
QByteArray EncodeLines(const QStringList& lines);

// Reads the file; throws FileError naming the absolute path when it cannot be
// opened or read, is not a regular file or is larger than kMaxReadBytes.
QStringList LoadTextFile(const QString& path);

// Writes the file atomically; throws FileError naming the absolute path on failure,
// in which case the old file is left as it was.
void SaveTextFile(const QString& path, const QStringList& lines);

// Line i of a list; throws ListError ("List index out of bounds") when there is none.
const QString& LineAt(const QStringList& list, qsizetype i);

}  // namespace plat
