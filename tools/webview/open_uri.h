#pragma once
// Opening an address with the desktop's default handler.

#include <string>
#include <string_view>
#include <sys/types.h>

namespace cranzel::platform {

// [any thread] Whether `uri` is an http or https address (scheme compared
// case-insensitively). Only these are handed to the desktop: a page must not make
// the user's system open arbitrary schemes (file:, custom handlers of installed
// programs, ...).
bool IsWebAddress(std::string_view uri);

// [any thread] Starts xdg-open with `uri` as its single argument (found on PATH, no
// shell, no descriptor beyond stdin, stdout and stderr inherited). Returns the
// child's pid, which the caller must wait for, or -1 when `uri` is not a web address
// or nothing could be started.
pid_t OpenWebAddress(const std::string& uri);

}  // namespace cranzel::platform
