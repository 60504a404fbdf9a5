/*
 * Picks the folder for downloads and claims a name in it by creating the file. No state is kept
 * between calls: the file system and errno tell the outcome, and a path from ReserveDownloadPath
 * can later be handed to ReleaseDownloadPath.
 */
#include "download_name.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cranzel::webview {

namespace {

// "/home/u//" becomes "/home/u", while a lone "/" stays as it is.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Creates `path` and its missing parents as folders.
void MakeFolders(const std::string& path) {
    // mkdir makes one level at a time, so parents come first: "/a/b" makes "/a", then "/a/b". The
    // search starts at 1 to pass over the leading slash.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = slash == std::string::npos ? path : path.substr(0, slash);
        if (!prefix.empty()) ::mkdir(prefix.c_str(), 0755);  // an existing folder is fine
        if (slash == std::string::npos) return;
    }
}

bool CreateExclusive(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

std::string DownloadFolder(const std::string& xdgDownloadFolder, const std::string& home) {
    const std::string homeFolder = WithoutTrailingSlashes(home);
    std::string folder = WithoutTrailingSlashes(xdgDownloadFolder);
    if (folder.empty() || folder.front() != '/' || folder == homeFolder) folder = homeFolder + "/Downloads";
    MakeFolders(folder);
    return folder;
}

std::string ReserveDownloadPath(const std::string& folder, const std::string& suggestedName) {
    const std::string name = PlainDownloadName(suggestedName);
    const std::string base = WithoutTrailingSlashes(folder) + "/";
    if (CreateExclusive(base + name)) return base + name;
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = base + platform::NumberedDownloadName(name, n);
        if (CreateExclusive(candidate)) return candidate;
        // errno is still the one from open, as CreateExclusive returns straight after a failure.
        if (errno != EEXIST) return {};  // the folder itself is unusable
    }
    return {};
}

void ReleaseDownloadPath(const std::string& path) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link put at this path is left alone.
    if (!path.empty() && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
        ::unlink(path.c_str());
}

}  // namespace cranzel::webview
