/*
 * Reads back from Windows what an installation left behind and exercises the result. The registry
 * lookups use the 64-bit view of HKLM, so they see the same entries whether the test process is
 * 32-bit or 64-bit, and a missing value comes back as nullopt, zero or false. RunProgram and
 * WaitUntil wait with a time limit, and the version readers copy text out of a module's resource.
 * RenderThrough loads a bundle through the host classes and streams a fixed signal through it, so
 * that the output of two bundles can be compared.
 */
#include "win_installed_package.h"

#include <shlobj.h>

#include <memory>
#include <thread>

#include "effect_instance.h"
#include "host_application.h"
#include "paired_run.h"
#include "parameter_changes.h"
#include "vst3_module.h"

namespace cranzel::test {

namespace {

// The parent of kUninstallKey; its subkeys are enumerated to find entries registered under any key
// name.
constexpr wchar_t kUninstallList[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Asks twice, first for the size in bytes and then for the text. A value that is missing or not a
// plain string gives nullopt, which differs from a value that is present but empty.
std::optional<std::wstring> ReadText(const wchar_t* key, const wchar_t* value) {
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, nullptr, &bytes) !=
        ERROR_SUCCESS)
        return std::nullopt;
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, text.data(),
                     &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    // The size counts the terminating null: "1.2" takes 8 bytes, so 4 characters are allocated and
    // cut back to 3. Left in, the null would make comparisons with ordinary strings fail.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

}  // namespace

namespace {
std::filesystem::path CommonFilesFolder() {
    PWSTR common = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramFilesCommon, 0, nullptr, &common))) folder = common;
    // The buffer is the caller's to free whether or not the call succeeded, and freeing null does
    // nothing.
    CoTaskMemFree(common);
    return folder;
}
}  // namespace

std::filesystem::path Vst3Folder() { return CommonFilesFolder() / L"VST3"; }

std::filesystem::path ClapFolder() { return CommonFilesFolder() / L"CLAP"; }

bool UninstallEntryExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::optional<std::wstring> UninstallText(const wchar_t* value) { return ReadText(kUninstallKey, value); }

std::optional<DWORD> UninstallNumber(const wchar_t* value) {
    DWORD number = 0;
    DWORD bytes = sizeof number;
    // The type filter refuses a value that is not a DWORD, so text stored under this name gives
    // nullopt too.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, value, RRF_RT_REG_DWORD | RRF_SUBKEY_WOW6464KEY, nullptr,
                     &number, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    return number;
}

int UninstallEntriesNamed(const std::wstring& displayName) {
    HKEY list = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallList, 0, KEY_READ | KEY_WOW64_64KEY, &list) != ERROR_SUCCESS)
        return 0;
    int count = 0;
    // A registry key name has at most 255 characters, so with its null it fits.
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        // The call overwrites the length with that of the name it found, so the full capacity is
        // set again on each turn.
        DWORD length = static_cast<DWORD>(std::size(name));
        if (RegEnumKeyExW(list, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        const std::wstring key = std::wstring(kUninstallList) + L"\\" + name;
        // An entry without a DisplayName reads as nullopt, which equals no string and adds
        // nothing.
        count += ReadText(key.c_str(), L"DisplayName") == displayName;
    }
    RegCloseKey(list);
    return count;
}

// The command line is taken by value because CreateProcessW may write into the buffer it is given.
// With no separate application name, the program is the first token of the line, so a path with
// spaces must come quoted.
int RunProgram(std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    const bool ended = WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0;
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // After a timeout the code read above does not belong to a finished process, so -1 replaces
    // it.
    return ended ? static_cast<int>(exitCode) : -1;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is checked before the deadline, so it is tested at least once even with a zero
    // timeout.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

std::map<std::wstring, std::wstring> VersionStrings(const std::filesystem::path& module) {
    std::map<std::wstring, std::wstring> strings;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(module.c_str(), &ignored);
    if (size == 0) return strings;
    std::vector<std::byte> info(size);
    if (!GetFileVersionInfoW(module.c_str(), 0, size, info.data())) return strings;
    for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"LegalCopyright",
                                L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
        // 040904B0 is the language and code page of the string table, US English and Unicode;
        // strings kept only in another table are not found.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        // The pointer leads into `info`, so the text is copied into the map before that buffer
        // goes. A name the module lacks gets no entry.
        if (VerQueryValueW(info.data(), query.c_str(), &value, &length) && value && length > 0)
            strings[name] = static_cast<const wchar_t*>(value);
    }
    return strings;
}

std::wstring FixedFileVersion(const std::filesystem::path& module) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(module.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<std::byte> info(size);
    void* value = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(module.c_str(), 0, size, info.data()) ||
        !VerQueryValueW(info.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return {};
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    return std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionMS)) +
           L"." + std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(fixed->dwFileVersionLS));
}

std::vector<float> RenderThrough(const std::filesystem::path& bundle, std::string& error) {
    constexpr int kBlock = 512;
    constexpr int kBlocks = 24;
    std::unique_ptr<host::Vst3Module> module = host::Vst3Module::Load(bundle, error);
    if (!module) return {};
    auto context = Steinberg::owned(new host::HostApplication("Cranzel Package Tests"));
    // Declared after the module, the effect is destroyed first, while the module it came from is
    // still held.
    std::unique_ptr<host::EffectInstance> effect = host::EffectInstance::Create(*module, context, error);
    if (!effect || !effect->Start(48000.0, kBlock, Steinberg::Vst::kOffline, error)) return {};

    // Resolution, Downsample, Gate Rate, Mix, Volume: every stage has work.
    auto settings = Steinberg::owned(new host::ParameterChanges());
    const double values[] = {0.3, 0.45, 0.6, 0.8, 0.7};
    for (Steinberg::Vst::ParamID id = 0; id < std::size(values); ++id) settings->Add(id, 0, values[id]);

    Channels<float> input = TestSignal<float>(2, kBlock * kBlocks, 7);
    std::vector<float> left(kBlock), right(kBlock), output;
    for (int b = 0; b < kBlocks; ++b) {
        float* outputs[] = {left.data(), right.data()};
        // Block b starts b * 512 frames into the signal, so block 2 reads from frame 1024.
        float* inputs[] = {input[0].data() + b * kBlock, input[1].data() + b * kBlock};
        // The settings go in with the first block only; later blocks pass null and run with the
        // values already set.
        if (!effect->Process(inputs, outputs, kBlock, b == 0 ? settings.get() : nullptr)) {
            error = "block " + std::to_string(b) + " was refused";
            // Samples gathered so far are dropped, so a caller can take a non-empty result as a
            // complete one: 24 blocks of 512 frames in two channels, 24576 values.
            return {};
        }
        output.insert(output.end(), left.begin(), left.end());
        output.insert(output.end(), right.begin(), right.end());
    }
    return output;
}

}  // namespace cranzel::test
