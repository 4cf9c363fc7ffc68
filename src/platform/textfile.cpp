/*
 * Converts between raw bytes and lists of lines, leaving file access to the reader and writer of
 * files.h. Loading cuts at the first NUL, decodes, then splits; saving encodes all lines in memory
 * before the write starts.
 */
#include "textfile.h"

#include "errors.h"
#include "files.h"

#include <QStringDecoder>

namespace plat {

namespace {

QString Decode(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the very end count as an error too, so the whole text
    // falls back to Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

}  // namespace

QStringList SplitLines(const QByteArray& bytes)
{
    QByteArray data = bytes;
    const qsizetype nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    const QString text = Decode(data);

    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // Skipping the LF keeps CR LF one break: "a\r\n\r\nb" gives "a", "" and "b".
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QByteArray EncodeLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

QStringList LoadTextFile(const QString& path)
{
    return SplitLines(ReadFileBytes(path));
}

void SaveTextFile(const QString& path, const QStringList& lines)
{
    WriteFileAtomically(path, EncodeLines(lines));
}

// The result refers into `list`, so it must not be used after the list changes or goes.
const QString& LineAt(const QStringList& list, qsizetype i)
{
    if (i < 0 || i >= list.size())
        throw ListError(ListIndexText());
    return list[i];
}

}  // namespace plat
