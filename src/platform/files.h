// Whole files as bytes: a bounded reading and an atomic writing.
//
// Every file the program reads (course files, "Setup.dat") is small, so a
// reading refuses anything that is not a regular file (a directory, a named
// pipe, a device such as /dev/zero) and any file larger than
// kMaxReadBytes, before it reads a byte, with a message naming the file.
//
// Every file the program writes goes through WriteFileAtomically: the new
// content is written into a temporary file beside the target, each write
// and the size reached are checked and the file is synced to the disk; only
// then is it renamed over the old file. A failed write (a full disk, a lost
// device) cancels the temporary file and leaves the old file as it was.
// A target that exists and is not a regular file (a named pipe, a terminal,
// a device, /dev/stdout) is never replaced: it gets the bytes, written into
// it directly. Links are followed: a symbolic link stays, and what it leads
// to is written.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace plat {

// The largest file a reading accepts: 16 MB (16777216 bytes).
inline constexpr qint64 kMaxReadBytes = qint64{16} * 1024 * 1024;

// The whole content of a regular file of at most `maxBytes` bytes.
// Throws FileError with the file's absolute native path and the reason:
// no file name, a file that cannot be opened or read, one that is not a
// regular file (the message says what it is), or one that is too large.
QByteArray ReadFileBytes(const QString& path, qint64 maxBytes = kMaxReadBytes);

// What a write into a named pipe does when nobody reads the pipe yet.
enum class PipeReader {
    Required,  // fails at once: a window must not wait for ever
    WaitFor,   // waits for a reader, as a shell's redirection does
};

// Replaces the content of `path` by `bytes`, atomically: afterwards the file
// holds either its old content or all of `bytes`, also after a crash.
// `beforeReplace`, when given, runs once the new content is safely on the
// disk and before the old file is replaced; when it throws, nothing is
// replaced and its error goes on.
// When `path` exists and is not a regular file, `bytes` are written into it
// directly (after `beforeReplace`), and it stays what it is.
// Throws FileError "Cannot create file"/"Cannot write file" with the
// absolute native path and the system's reason ("No space left on device");
// the old file is then unchanged and no temporary file stays behind. A pipe
// or device may have taken part of the bytes by then.
void WriteFileAtomically(const QString& path, const QByteArray& bytes, const std::function<void()>& beforeReplace = {},
                         PipeReader pipeReader = PipeReader::Required);

// Throws FileError "Cannot write file "<path>": it is the same file as
// <what> "<other>"" when `path` and `other` name one existing file (the
// same device and inode, through any link), so that a writing would destroy
// `other`. `what` says what `other` is, such as "the course file".
void RefuseSameFile(const QString& path, const QString& other, const QString& what);

// Whether the bytes of a file name as the system gives them (a command-line
// argument) come back unchanged from the name that QFile::decodeName makes
// of them. Qt reads file names as UTF-8; bytes that are not valid UTF-8
// become U+FFFD, and the name would open or create another file.
bool IsFaithfulFileName(const QByteArray& localName);

// The message for a name that is not faithful: "Cannot <verb> file
// "<absolute name>": the name is not valid UTF-8", with each byte that is
// not valid UTF-8 shown as \xHH.
QString UnfaithfulNameText(const QByteArray& localName, const QString& verb);

// The same for content made as it is written: `write` writes it into the
// device it is given, block by block (a device that keeps at most a block of
// 1 MB, so a large file is never held whole). A failed write makes the
// device refuse further writes (write() returns -1), and is thrown once
// `write` returns. When `write` throws, nothing is replaced and its error
// goes on. `beforeReplace` and a target that is not a regular file are
// handled as above.
void WriteFileAtomicallyStreamed(const QString& path, const std::function<void(QIODevice&)>& write,
                                 const std::function<void()>& beforeReplace = {},
                                 PipeReader pipeReader = PipeReader::Required);

// Removes the temporary files a writer killed just before its rename left
// beside `path`: its name, a dot and six letters, as QSaveFile names them.
// Best effort: a file that cannot be removed is left.
void RemoveStaleTemporaries(const QString& path);

// The absolute path of `path` with native separators, as messages name files.
QString NativeAbsolutePath(const QString& path);

}  // namespace plat
