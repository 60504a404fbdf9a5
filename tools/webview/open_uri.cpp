/*
 * Hands a web address to the desktop by starting xdg-open in a child process. The scheme check
 * comes first, so a refused address starts nothing.
 */
#include "open_uri.h"

#include <spawn.h>

extern char** environ;

namespace cranzel::platform {

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsWebAddress(std::string_view uri) {
    return StartsWithIgnoringCase(uri, "http://") || StartsWithIgnoringCase(uri, "https://");
}

pid_t OpenWebAddress(const std::string& uri) {
    if (!IsWebAddress(uri)) return -1;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    pid_t pid = -1;
    std::string argument = uri;
    char program[] = "xdg-open";
    char* argv[] = {program, argument.data(), nullptr};
    // On failure posix_spawnp leaves `pid` unspecified, hence the reset to -1.
    if (posix_spawn_file_actions_addclosefrom_np(&actions, 3) != 0 ||
        posix_spawnp(&pid, program, &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace cranzel::platform
