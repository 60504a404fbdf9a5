/*
 * Switches the calling thread to the first installed locale that writes a decimal comma and gives
 * it back its earlier one on destruction, which has to happen on the same thread because uselocale
 * works per thread.
 */
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string>

#include "decimal_comma_locale.h"

namespace cranzel::test {

struct DecimalCommaLocale::Impl {
    locale_t locale = static_cast<locale_t>(nullptr);
    locale_t previous = static_cast<locale_t>(nullptr);
};

DecimalCommaLocale::DecimalCommaLocale() : impl_(std::make_unique<Impl>()) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8", "de_DE", "fr_FR",
                             "es_ES.UTF-8", "it_IT.UTF-8", "pt_BR.UTF-8"}) {
        const locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
        if (!locale) continue;
        const locale_t previous = uselocale(locale);
        if (std::strcmp(localeconv()->decimal_point, ",") == 0) {
            impl_->locale = locale;
            impl_->previous = previous;
            return;
        }
        // The thread leaves the rejected locale before it is freed, since freeing a locale still
        // in use is undefined.
        uselocale(previous);
        freelocale(locale);
    }
}

DecimalCommaLocale::~DecimalCommaLocale() {
    // Both handles stay null when no candidate matched, and then there is nothing to undo.
    if (impl_->previous) uselocale(impl_->previous);
    if (impl_->locale) freelocale(impl_->locale);
}

bool DecimalCommaLocale::Active() const {
    char text[16];
    std::snprintf(text, sizeof text, "%f", 0.5);
    // Printing 0.5 as 0,500000 shows that snprintf itself follows the locale on the asking thread.
    return impl_->locale && std::string(text) == "0,500000";
}

}  // namespace cranzel::test
