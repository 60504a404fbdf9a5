#pragma once
// DecimalCommaLocale: switches the calling thread to a locale whose decimal
// separator is a comma, as a host that calls setlocale(LC_ALL, "") does for a German
// user, and back on destruction.

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <string>

namespace cranzel::test {

class DecimalCommaLocale {
public:
    DecimalCommaLocale() : locale_(newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr))) {
        if (locale_) previous_ = uselocale(locale_);
    }
    ~DecimalCommaLocale() {
        if (previous_) uselocale(previous_);
        if (locale_) freelocale(locale_);
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // Whether the thread now really prints a comma.
    bool Active() const {
        char text[16];
        std::snprintf(text, sizeof text, "%f", 0.5);
        return locale_ && std::string(text) == "0,500000";
    }

private:
    locale_t locale_;
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

}  // namespace cranzel::test
