// The Windows Cranzel.clap as Windows loads it: its export table holds clap_entry and
// nothing else, and it imports from Windows' own DLLs only (no compiler runtime, no
// WebView2 loader, which it loads by full path when an editor opens).

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "module_library.h"

namespace cranzel::test {
namespace {

// Sets rather than lists, so the test compares content alone: table order and repeated entries
// make no difference.
struct Tables {
    std::set<std::string> exports;
    std::set<std::string> importedDlls;  // lower case
};

// Walks the PE headers in memory. Each offset is added straight to the module's base, which holds
// only for an image the loader has mapped; in the raw file on disk, sections lie at other offsets.
Tables TablesOf(void* module) {
    Tables tables;
    auto* base = static_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& exports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (exports.VirtualAddress != 0) {
        const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + exports.VirtualAddress);
        const auto* names = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
        for (DWORD i = 0; i < directory->NumberOfNames; ++i)
            tables.exports.insert(reinterpret_cast<const char*>(base + names[i]));
        // An export without a name is absent from the name table and shows only as a difference in
        // counts. Two functions with one name give {"clap_entry", "<by ordinal>"}, which fails the
        // exact comparison.
        if (directory->NumberOfFunctions != directory->NumberOfNames) tables.exports.insert("<by ordinal>");
    }
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress != 0) {
        // The import table carries no count here; the walk ends at the terminating descriptor,
        // whose Name is 0.
        for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
             ++entry) {
            std::string name = reinterpret_cast<const char*>(base + entry->Name);
            // DLL names are case-insensitive, so "KERNEL32.dll" must match "kernel32.dll". The
            // unsigned char parameter keeps negative values out of tolower.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            tables.importedDlls.insert(name);
        }
    }
    return tables;
}

TEST(ClapModule, ExportsOnlyClapEntryAndImportsOnlyWindows) {
    host::ModuleLibrary library(CRANZEL_CLAP_MODULE);
    ASSERT_TRUE(library.Loaded()) << library.Error();
    const Tables tables = TablesOf(library.Handle());
    EXPECT_EQ(tables.exports, std::set<std::string>{"clap_entry"});
    const std::set<std::string> system = {"advapi32.dll", "gdi32.dll",   "kernel32.dll", "msvcrt.dll",
                                          "ole32.dll",    "shell32.dll", "user32.dll",   "wininet.dll"};
    for (const std::string& dll : tables.importedDlls)
        EXPECT_TRUE(system.count(dll) || dll.rfind("api-ms-win-", 0) == 0) << dll << " is not a DLL of Windows";
    // The loop above passes on an empty set, so this proves that the import table was really read.
    EXPECT_TRUE(tables.importedDlls.count("kernel32.dll"));
}

}  // namespace
}  // namespace cranzel::test
