/*
 * Gives the calling thread a C locale of its own, tries candidates until one writes a decimal
 * comma, and undoes both steps on destruction.
 */
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string>

#include "decimal_comma_locale.h"

namespace cranzel::test {

// Windows' C runtime keeps one locale per process unless a thread asks for its own.
struct DecimalCommaLocale::Impl {
    int previousMode = 0;
    std::string previous;
    bool set = false;
};

DecimalCommaLocale::DecimalCommaLocale() : impl_(std::make_unique<Impl>()) {
    impl_->previousMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    // Copied at once, because later setlocale calls may overwrite the text the pointer refers to.
    if (const char* current = std::setlocale(LC_ALL, nullptr)) impl_->previous = current;
    for (const char* name : {"German_Germany.1252", "de-DE", "German", "French_France.1252", "fr-FR"}) {
        if (std::setlocale(LC_ALL, name) && std::strcmp(localeconv()->decimal_point, ",") == 0) {
            impl_->set = true;
            return;
        }
    }
}

DecimalCommaLocale::~DecimalCommaLocale() {
    // Runs even when no candidate matched, as a rejected one may still be set. The locale goes
    // back before the mode, while the change still concerns this thread alone.
    std::setlocale(LC_ALL, impl_->previous.empty() ? "C" : impl_->previous.c_str());
    _configthreadlocale(impl_->previousMode);
}

bool DecimalCommaLocale::Active() const {
    char text[16];
    std::snprintf(text, sizeof text, "%f", 0.5);
    return impl_->set && std::string(text) == "0,500000";
}

}  // namespace cranzel::test
