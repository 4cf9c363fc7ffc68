#include "platform/elffile.h"

#include "platform/descriptor.h"
#include "platform/files.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <elf.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

struct Elf32 {
    using Ehdr = Elf32_Ehdr;
    using Phdr = Elf32_Phdr;
    using Shdr = Elf32_Shdr;
};

struct Elf64 {
    using Ehdr = Elf64_Ehdr;
    using Phdr = Elf64_Phdr;
    using Shdr = Elf64_Shdr;
};

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kNativeData = ELFDATA2LSB;
#else
constexpr unsigned char kNativeData = ELFDATA2MSB;
#endif

// More program headers than any real object has; a count above it is damage,
// and it bounds what is read.
constexpr std::uint64_t kMaxProgramHeaders = 4096;

// Reads `n` bytes at `offset`; false when the file ends before or the
// reading fails.
bool ReadAt(int fd, void* to, std::size_t n, std::uint64_t offset)
{
    auto* bytes = static_cast<char*>(to);
    while (n > 0) {
        const ssize_t got = ::pread(fd, bytes, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        n -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// The end of the parts the headers describe, saturating where damaged
// headers would overflow.
class Extent {
public:
    void Add(std::uint64_t offset, std::uint64_t count, std::uint64_t size)
    {
        std::uint64_t length = 0;
        std::uint64_t end = 0;
        if (__builtin_mul_overflow(count, size, &length) || __builtin_add_overflow(offset, length, &end))
            end = std::numeric_limits<std::uint64_t>::max();
        end_ = std::max(end_, end);
    }
    std::uint64_t End() const { return end_; }

private:
    std::uint64_t end_ = 0;
};

QString CutShort(const QString& where, std::uint64_t fileSize, std::uint64_t described)
{
    return QStringLiteral("%1: the file is cut short: %2 bytes, its headers describe %3")
        .arg(where)
        .arg(fileSize)
        .arg(described);
}

// Empty when the object of class E in `fd` (of `fileSize` bytes) is whole,
// else why not.
template <class E>
QString Check(int fd, std::uint64_t fileSize, const QString& where)
{
    typename E::Ehdr header{};
    if (!ReadAt(fd, &header, sizeof header, 0))
        return CutShort(where, fileSize, sizeof header);
    Extent extent;
    extent.Add(0, 1, sizeof header);

    // Extended numbering: counts too large for the header are in the first
    // section header.
    std::uint64_t programHeaders = header.e_phnum;
    std::uint64_t sections = header.e_shnum;
    if (header.e_shoff != 0 && (programHeaders == PN_XNUM || sections == 0)) {
        typename E::Shdr first{};
        extent.Add(header.e_shoff, 1, sizeof first);
        if (extent.End() > fileSize || !ReadAt(fd, &first, sizeof first, header.e_shoff))
            return CutShort(where, fileSize, extent.End());
        if (programHeaders == PN_XNUM)
            programHeaders = first.sh_info;
        if (sections == 0)
            sections = first.sh_size;
    }
    if (header.e_shoff != 0)
        extent.Add(header.e_shoff, sections, header.e_shentsize);

    if (programHeaders == 0)
        return QStringLiteral("%1: the file has no program headers").arg(where);
    if (header.e_phentsize != sizeof(typename E::Phdr) || programHeaders > kMaxProgramHeaders)
        return QStringLiteral("%1: the file's program headers are damaged").arg(where);
    extent.Add(header.e_phoff, programHeaders, sizeof(typename E::Phdr));
    if (extent.End() > fileSize)
        return CutShort(where, fileSize, extent.End());

    std::vector<typename E::Phdr> segments(static_cast<std::size_t>(programHeaders));
    if (!ReadAt(fd, segments.data(), segments.size() * sizeof(typename E::Phdr), header.e_phoff))
        return CutShort(where, fileSize, extent.End());
    // Every segment's bytes in the file: the loadable ones are mapped, the
    // others (the dynamic section, notes) lie within them or are read.
    for (const auto& segment : segments) {
        if (segment.p_filesz > 0)
            extent.Add(segment.p_offset, 1, segment.p_filesz);
    }
    if (extent.End() > fileSize)
        return CutShort(where, fileSize, extent.End());
    return {};
}

}  // namespace

bool ElfFileIsWhole(const QString& path, QString* reason)
{
    const QString where = NativeAbsolutePath(path);
    const auto fail = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const QByteArray name = QFile::encodeName(path);

    // Look before opening, so that a device is never opened; not blocking,
    // in case the name was replaced by a named pipe since.
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return fail(QStringLiteral("%1: not a regular file").arg(where));
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0)
        return fail(QStringLiteral("%1: %2").arg(where, qt_error_string(errno)));
    if (!S_ISREG(info.st_mode))
        return fail(QStringLiteral("%1: not a regular file").arg(where));
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);

    unsigned char ident[EI_NIDENT] = {};
    if (!ReadAt(fd.get(), ident, sizeof ident, 0) || ident[EI_MAG0] != ELFMAG0 || ident[EI_MAG1] != ELFMAG1 ||
        ident[EI_MAG2] != ELFMAG2 || ident[EI_MAG3] != ELFMAG3 ||
        (ident[EI_CLASS] != ELFCLASS32 && ident[EI_CLASS] != ELFCLASS64))
        return fail(QStringLiteral("%1: not an ELF file").arg(where));
    if (ident[EI_DATA] != kNativeData)
        return fail(QStringLiteral("%1: an ELF file of the other byte order").arg(where));

    const QString why = ident[EI_CLASS] == ELFCLASS64 ? Check<Elf64>(fd.get(), fileSize, where)
                                                      : Check<Elf32>(fd.get(), fileSize, where);
    if (!why.isEmpty())
        return fail(why);
    return true;
}

}  // namespace plat
