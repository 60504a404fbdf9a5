#pragma once
// What the installer tests ask of Windows about an installed Cranzel: where 64-bit
// VST 3 hosts look for plug-ins, the uninstall entry in Windows' list of installed
// programs, programs run to their end, the version resource of a module, and the
// samples a bundle renders when a host loads it.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cranzel::test {

// %CommonProgramFiles%\VST3 and \CLAP of the 64-bit system (C:\Program Files\Common Files\...).
std::filesystem::path Vst3Folder();
std::filesystem::path ClapFolder();

// The installed Cranzel's uninstall entry, in the 64-bit view of HKLM.
inline constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Cranzel";
bool UninstallEntryExists();
std::optional<std::wstring> UninstallText(const wchar_t* value);
std::optional<DWORD> UninstallNumber(const wchar_t* value);
// How many entries of the uninstall list carry `displayName`.
int UninstallEntriesNamed(const std::wstring& displayName);

// Runs `commandLine` and waits for its end; its exit code, or -1 when it did not start
// or did not end within two minutes.
int RunProgram(std::wstring commandLine);
// Whether `done` came to hold within `timeout` (checked every 100 ms).
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// The module's version resource: its string values ("FileVersion", "ProductName", ...)
// of the US English Unicode table, and the fixed file version "1.2.3.4".
std::map<std::wstring, std::wstring> VersionStrings(const std::filesystem::path& module);
std::wstring FixedFileVersion(const std::filesystem::path& module);

// The bundle loaded as a host loads it (LoadLibraryW, InitDll, its factory), a test
// signal streamed through it in 512-frame blocks at 48 kHz with every parameter set
// away from its default; the output block by block, left channel then right. Empty, with
// the reason in `error`, when the bundle does not load or process.
std::vector<float> RenderThrough(const std::filesystem::path& bundle, std::string& error);

}  // namespace cranzel::test
