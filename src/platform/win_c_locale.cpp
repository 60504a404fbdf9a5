// Windows side of the C-locale number texts: the C runtime's explicit-locale
// functions with a "C" locale object made once.

#include "platform/c_locale.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace cranzel {
namespace {
// Created once per process and never freed: a locale object is immutable and
// safe to share between threads.
_locale_t CLocale() noexcept {
    static const _locale_t locale = _create_locale(LC_ALL, "C");
    return locale;
}
}  // namespace

int FormatC(char* buffer, std::size_t size, const char* format, ...) noexcept {
    const _locale_t c = CLocale();
    va_list args;
    va_start(args, format);
    int result;
    if (c) {
        // What snprintf returns and writes: the whole length, and a terminated text
        // cut to the buffer (_vsnprintf_l neither terminates a cut text nor counts it).
        va_list measure;
        va_copy(measure, args);
        result = _vscprintf_l(format, c, measure);
        va_end(measure);
        if (size > 0) {
            const int written = _vsnprintf_l(buffer, size - 1, format, c, args);
            buffer[written < 0 ? size - 1 : static_cast<std::size_t>(written)] = '\0';
        }
    } else {
        result = std::vsnprintf(buffer, size, format, args);
    }
    va_end(args);
    return result;
}

double ParseDoubleC(const char* text, char** end) noexcept {
    if (const _locale_t c = CLocale()) return _strtod_l(text, end, c);
    return std::strtod(text, end);
}

}  // namespace cranzel
