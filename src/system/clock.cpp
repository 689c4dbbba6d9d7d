// The monotonic clock from the kernel's vDSO: the ELF image the kernel maps into every process,
// found by the auxiliary vector, its function looked up in its own symbol table.
#include "system/clock.hpp"

#include <elf.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace sys {
namespace {

using ClockCall = int (*)(clockid_t, timespec*);

// The image is the process's own kind of ELF; a symbol's type and binding read the same in
// both kinds.
using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);
using Dynamic = ElfW(Dyn);
using Symbol = ElfW(Sym);
constexpr unsigned char kClass = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;
unsigned char symbol_type(const Symbol& symbol) {
    return ELF64_ST_TYPE(symbol.st_info);
}
unsigned char symbol_binding(const Symbol& symbol) {
    return ELF64_ST_BIND(symbol.st_info);
}

// The kernel's clock_gettime in its vDSO, or nullptr: under its name on x86 and on arm64.
ClockCall find_in_vdso() {
    // The one address the kernel gives as a number. NOLINTNEXTLINE(performance-no-int-to-ptr)
    const auto* image = reinterpret_cast<const char*>(getauxval(AT_SYSINFO_EHDR));
    if (image == nullptr) return nullptr;
    const auto* header = reinterpret_cast<const Header*>(image);
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != kClass) {
        return nullptr;
    }
    // Where the image was linked to be and where it is: the first segment starts the file, so
    // an address it was linked at is found that far from the image's start.
    const auto* segments = reinterpret_cast<const ProgramHeader*>(image + header->e_phoff);
    const char* linked_at_zero = nullptr;
    const Dynamic* dynamic = nullptr;
    for (int i = 0; i < header->e_phnum; ++i) {
        if (segments[i].p_type == PT_LOAD && linked_at_zero == nullptr) {
            linked_at_zero = image + segments[i].p_offset - segments[i].p_vaddr;
        }
        if (segments[i].p_type == PT_DYNAMIC) {
            dynamic = reinterpret_cast<const Dynamic*>(image + segments[i].p_offset);
        }
    }
    if (linked_at_zero == nullptr || dynamic == nullptr) return nullptr;
    const char* names = nullptr;
    const Symbol* symbols = nullptr;
    const Elf32_Word* hash = nullptr;
    for (const Dynamic* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
        const char* at = linked_at_zero + entry->d_un.d_ptr;
        if (entry->d_tag == DT_STRTAB) names = at;
        if (entry->d_tag == DT_SYMTAB) symbols = reinterpret_cast<const Symbol*>(at);
        if (entry->d_tag == DT_HASH) hash = reinterpret_cast<const Elf32_Word*>(at);
    }
    // The symbol count is the hash table's chain count; a vDSO without one is not searched.
    if (names == nullptr || symbols == nullptr || hash == nullptr) return nullptr;
    const Elf32_Word count = hash[1];
    for (Elf32_Word i = 0; i < count; ++i) {
        const Symbol& symbol = symbols[i];
        if (symbol_type(symbol) != STT_FUNC || symbol.st_shndx == SHN_UNDEF) continue;
        if (symbol_binding(symbol) != STB_GLOBAL && symbol_binding(symbol) != STB_WEAK) continue;
        const char* name = names + symbol.st_name;
        if (std::strcmp(name, "__vdso_clock_gettime") == 0 ||
            std::strcmp(name, "__kernel_clock_gettime") == 0) {
            // A function's address as the pointer it is: the same bits.
            const char* address = linked_at_zero + symbol.st_value;
            ClockCall call = nullptr;
            static_assert(sizeof call == sizeof address);
            std::memcpy(&call, &address, sizeof call);
            return call;
        }
    }
    return nullptr;
}

ClockCall vdso_clock() {
    static const ClockCall found = find_in_vdso();
    return found;
}

}  // namespace

long long monotonic_ms() {
    timespec now{};
    const ClockCall clock = vdso_clock();
    if (clock == nullptr || clock(CLOCK_MONOTONIC, &now) != 0) {
        syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &now);
    }
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool monotonic_from_vdso() {
    return vdso_clock() != nullptr;
}

}  // namespace sys
