#pragma once
// The Linux packages the setup test made (make_test_packages.sh), and what the package
// tests ask of them: their files, unpacked into a test's own folder as dpkg and tar
// unpack them, and what the binutils and dpkg tools say about the files inside.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "package_files.h"

namespace cranzel::test {

inline const std::string kVersion = CRANZEL_PROJECT_VERSION;
inline const std::filesystem::path kPackages = CRANZEL_PACKAGE_DIR;
// The tarball's top folder, and the name of its debug files' folder in debug/.
inline const std::string kArchiveName = "Cranzel-" + kVersion + "-linux-x86_64";

inline std::filesystem::path DebFile() { return kPackages / ("cranzel_" + kVersion + "_amd64.deb"); }
inline std::filesystem::path TarballFile() { return kPackages / (kArchiveName + ".tar.gz"); }
inline std::filesystem::path DebugFolder() { return kPackages / "debug" / kArchiveName; }

// `arguments` run in `folder` (a program without a folder is looked for on PATH); the
// result, with the command line prepended to `err` for failure messages.
ChildResult RunTool(const std::vector<std::string>& arguments, const std::filesystem::path& folder = ".",
                    const std::vector<std::string>& environment = {});
bool Succeeded(const ChildResult& result);

// dpkg-deb -x of the package, tar -x of the archive, into `folder`.
bool UnpackDeb(const std::filesystem::path& folder);
bool UnpackTarball(const std::filesystem::path& folder);

// What readelf says of an ELF file: the libraries it needs (DT_NEEDED), whether it
// has a section, its GNU build ID (hex) and the file name its debug link gives.
std::vector<std::string> NeededLibraries(const std::filesystem::path& elf);
bool HasSection(const std::filesystem::path& elf, const std::string& section);
std::string BuildId(const std::filesystem::path& elf);
std::string DebugLinkName(const std::filesystem::path& elf);

// For each library name, the packages of this system that hold a library of that name
// for x86_64 (a name no package holds is missing).
std::map<std::string, std::vector<std::string>> PackagesHolding(const std::set<std::string>& sonames);

// Whether both folders hold the same files with the same bytes; `onlyInA`, a path
// relative to `a`, may be in `a` besides.
bool SameTree(const std::filesystem::path& a, const std::filesystem::path& b,
              const std::filesystem::path& onlyInA = {});

}  // namespace cranzel::test
