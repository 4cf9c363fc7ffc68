// The look at a shared object before the dynamic loader maps it. The loader
// maps each loadable segment of the file into memory and reads it there; a
// segment the file does not hold in full (a copy or a download cut short)
// ends the program with a bus error at the first touch of the missing page,
// with no message and no way to catch it. So a module is given to the
// loader only when its headers say that every part of it lies within the
// file.
#pragma once

#include <QString>

namespace plat {

// Whether `path` is a regular file holding a whole ELF object of this
// machine's byte order (32 or 64 bits): the ELF header, the program header
// table, the bytes of every segment (p_offset + p_filesz) and the section
// header table (e_shoff + e_shnum * e_shentsize) lie within its size.
// Reads the headers alone, with bounded reads from one opening of the file.
// When not, `reason` (when given) says why, naming the file: "...: the file
// is cut short: 4096 bytes, its headers describe 89856".
bool ElfFileIsWhole(const QString& path, QString* reason = nullptr);

}  // namespace plat
