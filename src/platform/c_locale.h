#pragma once
// printf/strtod in the "C" locale, whatever locale the host process has set.
//
// Many hosts call setlocale(LC_ALL, ""); with a German locale a plain "%f" prints
// "0,500000", which would break both the display texts and every script the editor
// protocol sends to the page. All number formatting and parsing of the framework goes
// through these two functions: on Linux with the thread switched to a "C" locale
// object (linux_c_locale.cpp), on Windows through the C runtime's explicit-locale
// functions (win_c_locale.cpp).

#include <cstddef>

namespace cranzel {

// [any thread] snprintf with "." as the decimal separator. Returns what snprintf returns.
[[gnu::format(printf, 3, 4)]] int FormatC(char* buffer, std::size_t size, const char* format, ...) noexcept;

// [any thread] strtod with "." as the decimal separator.
double ParseDoubleC(const char* text, char** end) noexcept;

}  // namespace cranzel
