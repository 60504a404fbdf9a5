/*
 * Runs the system's packaging and ELF tools as child processes and turns what they print into
 * values a test can compare. The unpackers, the readers and the package lookup go through RunTool,
 * which finds the program and puts the command line in front of the error text. The unpackers
 * report the exit status, while the readers look only at the captured output, so a tool that
 * printed nothing gives an empty result. SameTree runs no tool and compares two folders directly.
 */
#include "linux_unpacked_package.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <regex>
#include <sstream>

namespace cranzel::test {

namespace fs = std::filesystem;

namespace {

// A program named without a folder, looked for on PATH as a shell does.
std::string OnPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry, as in the middle of "/bin::/usr/bin", means the current folder, as it
        // does to a shell.
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    // Nothing matched, so the bare name goes on and the failure shows up when the program is run.
    return program;
}

}  // namespace

ChildResult RunTool(const std::vector<std::string>& arguments, const fs::path& folder,
                    const std::vector<std::string>& environment) {
    std::vector<std::string> command = arguments;
    // The lookup reads this process's own PATH, not one passed in `environment`.
    if (!command.empty()) command[0] = OnPath(command[0]);
    ChildResult result = RunChild(command, folder, environment);
    std::string line;
    for (const std::string& argument : arguments) line += (line.empty() ? "" : " ") + argument;
    result.err = "$ " + line + "\n" + result.err;
    return result;
}

bool Succeeded(const ChildResult& result) { return result.exited && result.exitCode == 0; }

bool UnpackDeb(const fs::path& folder) {
    return Succeeded(RunTool({"dpkg-deb", "-x", DebFile().string(), folder.string()}));
}

bool UnpackTarball(const fs::path& folder) {
    // tar changes into the folder before it unpacks, so the folder must exist already.
    return Succeeded(RunTool({"tar", "-xzf", TarballFile().string(), "-C", folder.string()}));
}

std::vector<std::string> NeededLibraries(const fs::path& elf) {
    const ChildResult dynamic = RunTool({"readelf", "--dynamic", "--wide", elf.string()});
    std::vector<std::string> needed;
    static const std::regex entry(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    // A line ending in "(NEEDED) Shared library: [libc.so.6]" gives "libc.so.6"; the order readelf
    // prints is kept.
    for (std::sregex_iterator it(dynamic.out.begin(), dynamic.out.end(), entry), end; it != end; ++it)
        needed.push_back((*it)[1]);
    return needed;
}

bool HasSection(const fs::path& elf, const std::string& section) {
    const ChildResult sections = RunTool({"readelf", "--section-headers", "--wide", elf.string()});
    // The spaces on both sides make the name match whole: ".text" is not found in ".rela.text".
    return sections.out.find(" " + section + " ") != std::string::npos;
}

std::string BuildId(const fs::path& elf) {
    const ChildResult notes = RunTool({"readelf", "--notes", elf.string()});
    std::smatch match;
    static const std::regex id(R"(Build ID: ([0-9a-f]+))");
    return std::regex_search(notes.out, match, id) ? match[1].str() : std::string();
}

std::string DebugLinkName(const fs::path& elf) {
    const ChildResult dump = RunTool({"readelf", "--string-dump=.gnu_debuglink", elf.string()});
    std::smatch match;
    // Only the string at offset 0 is the file name; the checksum stored after it in the section
    // can show up as further strings.
    static const std::regex name(R"(\[\s*0\]\s+(\S+))");
    return std::regex_search(dump.out, match, name) ? match[1].str() : std::string();
}

std::map<std::string, std::vector<std::string>> PackagesHolding(const std::set<std::string>& sonames) {
    std::vector<std::string> command{"dpkg-query", "--search"};
    // The leading wildcard finds the library under /lib and under /usr/lib alike.
    for (const std::string& soname : sonames) command.push_back("*/x86_64-linux-gnu/" + soname);
    // "libc6:amd64: /lib/x86_64-linux-gnu/libc.so.6", one line per path.
    const ChildResult found = RunTool(command);
    std::map<std::string, std::vector<std::string>> holders;
    std::istringstream lines(found.out);
    for (std::string line; std::getline(lines, line);) {
        // The colon before the architecture has no space after it, so in the line above the split
        // falls at index 11, behind "libc6:amd64".
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        const std::string soname = fs::path(line.substr(colon + 2)).filename().string();
        // A path several packages share lists them before the colon, as in "one:amd64, two:amd64:
        // /path"; the loop drops the space after each comma and the architecture.
        std::istringstream owners(line.substr(0, colon));
        for (std::string owner; std::getline(owners, owner, ',');) {
            owner.erase(0, owner.find_first_not_of(' '));
            holders[soname].push_back(owner.substr(0, owner.find(':')));
        }
    }
    return holders;
}

bool SameTree(const fs::path& a, const fs::path& b, const fs::path& onlyInA) {
    std::vector<fs::path> files = FilesBelow(a);
    std::erase(files, onlyInA);
    // Two missing folders would both list no files, so an empty list counts as a difference. The
    // lists are sorted, which lets a plain comparison settle the names before any bytes are read.
    if (files.empty() || files != FilesBelow(b)) return false;
    const auto bytes = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return std::all_of(files.begin(), files.end(),
                       [&](const fs::path& file) { return bytes(a / file) == bytes(b / file); });
}

}  // namespace cranzel::test
