/*
 * Reads the DT_NEEDED names of a 64-bit little-endian ELF file from its bytes. The header leads to
 * the program headers, and the loadable segments map addresses to file offsets. The dynamic
 * segment gives the needed entries and the string table's address, and each name is read there as
 * a null-terminated string. A read that falls outside the buffer gives nullopt.
 */
#include "Velmora/Window/ElfNeeded.h"

#include <QFile>
#include <cstring>
#include <elf.h>
#include <vector>

namespace velmora {

namespace {

// Copies a T out of the buffer at `offset`, when it lies wholly inside.
template <class T>
std::optional<T> readAt(const QByteArray& bytes, quint64 offset) {
    // The first test keeps the subtraction from wrapping when offset lies past the end.
    if (offset > quint64(bytes.size()) || quint64(bytes.size()) - offset < sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, bytes.constData() + offset, sizeof(T));
    return value;
}

// File offset of a virtual address, through the loadable segments.
std::optional<quint64> fileOffset(const std::vector<Elf64_Phdr>& loads, quint64 address) {
    for (const Elf64_Phdr& load : loads)
        if (address >= load.p_vaddr && address - load.p_vaddr < load.p_filesz)
            return load.p_offset + (address - load.p_vaddr);
    return std::nullopt;
}

}  // namespace

std::optional<QStringList> elfNeededLibraries(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return elfNeededLibraries(file.readAll());
}

std::optional<QStringList> elfNeededLibraries(const QByteArray& bytes) {
    const auto header = readAt<Elf64_Ehdr>(bytes, 0);
    // Entries are copied as native Elf64 structs, so other classes, byte orders or entry sizes are
    // refused.
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64 ||
        header->e_ident[EI_DATA] != ELFDATA2LSB || header->e_phentsize != sizeof(Elf64_Phdr))
        return std::nullopt;

    std::vector<Elf64_Phdr> loads;
    std::optional<Elf64_Phdr> dynamic;
    for (quint64 i = 0; i < header->e_phnum; ++i) {
        const auto segment = readAt<Elf64_Phdr>(bytes, header->e_phoff + i * sizeof(Elf64_Phdr));
        if (!segment) return std::nullopt;
        if (segment->p_type == PT_LOAD) loads.push_back(*segment);
        // Of several PT_DYNAMIC segments, the last one is used.
        if (segment->p_type == PT_DYNAMIC) dynamic = segment;
    }
    // No dynamic segment, as in a static executable, means nothing is needed.
    if (!dynamic) return QStringList();

    std::vector<quint64> needed;
    std::optional<quint64> strings;
    for (quint64 at = 0; at + sizeof(Elf64_Dyn) <= dynamic->p_filesz; at += sizeof(Elf64_Dyn)) {
        const auto entry = readAt<Elf64_Dyn>(bytes, dynamic->p_offset + at);
        if (!entry) return std::nullopt;
        // DT_NULL ends the table, even when p_filesz leaves room for more.
        if (entry->d_tag == DT_NULL) break;
        if (entry->d_tag == DT_NEEDED) needed.push_back(entry->d_un.d_val);
        // DT_STRTAB holds a virtual address; one outside every loadable segment leaves strings
        // empty.
        if (entry->d_tag == DT_STRTAB) strings = fileOffset(loads, entry->d_un.d_ptr);
    }
    // Checked before the string table, so a file needing nothing succeeds without one.
    if (needed.empty()) return QStringList();
    if (!strings) return std::nullopt;

    QStringList names;
    for (const quint64 offset : needed) {
        // Both checks keep start inside the buffer without wrapping.
        if (*strings >= quint64(bytes.size()) || offset >= quint64(bytes.size()) - *strings) return std::nullopt;
        const quint64 start = *strings + offset;
        const char* begin = bytes.constData() + start;
        // The search stops at the buffer's end; a name without a terminator gives nullopt.
        const void* end = std::memchr(begin, '\0', size_t(quint64(bytes.size()) - start));
        if (!end) return std::nullopt;
        names << QString::fromLatin1(begin, static_cast<const char*>(end) - begin);
    }
    return names;
}

}  // namespace velmora
