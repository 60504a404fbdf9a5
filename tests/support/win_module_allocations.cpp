// Counting the allocations of a loaded DLL: its imports of the C runtime's allocation
// functions are pointed at counting versions.

#include <windows.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "alloc_counter.h"

namespace cranzel::test {
namespace {

// Each counting version keeps the signature and calling convention of the function it stands in
// for, because the DLL calls it through its import slot as if it were the original.
void* __cdecl CountingMalloc(std::size_t size) {
    CountOneAllocation();
    return std::malloc(size);
}
void* __cdecl CountingCalloc(std::size_t count, std::size_t size) {
    CountOneAllocation();
    return std::calloc(count, size);
}
void* __cdecl CountingRealloc(void* block, std::size_t size) {
    CountOneAllocation();
    return std::realloc(block, size);
}
void* __cdecl CountingAlignedMalloc(std::size_t size, std::size_t alignment) {
    CountOneAllocation();
    return _aligned_malloc(size, alignment);
}

// Names are compared exactly; null tells the caller to leave that import as it is, so free, for
// one, is not redirected.
void* Replacement(const char* name) {
    if (std::strcmp(name, "malloc") == 0) return reinterpret_cast<void*>(&CountingMalloc);
    if (std::strcmp(name, "calloc") == 0) return reinterpret_cast<void*>(&CountingCalloc);
    if (std::strcmp(name, "realloc") == 0) return reinterpret_cast<void*>(&CountingRealloc);
    if (std::strcmp(name, "_aligned_malloc") == 0) return reinterpret_cast<void*>(&CountingAlignedMalloc);
    return nullptr;
}

}  // namespace

void CountAllocationsOf(void* library) noexcept {
    // A loaded module's handle is the address of its image, and the offsets in its headers are
    // relative to that base.
    auto* base = static_cast<BYTE*>(library);
    if (!base) return;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return;
    // The descriptor array has no count; an entry whose Name is zero ends it.
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
         ++entry) {
        // Import tables spell DLL names in varying case, so the comparison ignores it.
        if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), "msvcrt.dll") != 0) continue;
        const DWORD namesAt = entry->OriginalFirstThunk ? entry->OriginalFirstThunk : entry->FirstThunk;
        // The two tables run in parallel: the name at index 2 belongs to the function address at
        // index 2, so both pointers must advance together, also past skipped entries.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + namesAt);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal carries no name to look up.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            void* replacement = Replacement(reinterpret_cast<const char*>(byName->Name));
            if (!replacement) continue;
            DWORD previous = 0;
            // The slot may lie in read-only memory, where a plain write would crash. If the
            // protection cannot be changed, the slot keeps its function and those calls go
            // uncounted.
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &previous)) continue;
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            // Puts the old protection back; the call requires somewhere to store the one it
            // replaces, so the same variable serves for both.
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, previous, &previous);
        }
    }
}

}  // namespace cranzel::test
