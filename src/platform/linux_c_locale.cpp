#include "platform/c_locale.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace cranzel {
namespace {
// Created once per process and never freed: a locale object is immutable and
// safe to share between threads.
locale_t CLocale() noexcept {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Switches the calling thread to the C locale for the lifetime of the guard.
class CLocaleScope {
public:
    CLocaleScope() noexcept : previous_(CLocale() ? uselocale(CLocale()) : static_cast<locale_t>(nullptr)) {}
    ~CLocaleScope() {
        if (previous_) uselocale(previous_);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};
}  // namespace

int FormatC(char* buffer, std::size_t size, const char* format, ...) noexcept {
    CLocaleScope scope;
    va_list args;
    va_start(args, format);
    const int result = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return result;
}

double ParseDoubleC(const char* text, char** end) noexcept {
    if (const locale_t c = CLocale()) return strtod_l(text, end, c);
    return std::strtod(text, end);
}

}  // namespace cranzel
