#pragma once
// DecimalCommaLocale: switches the calling thread to a locale whose decimal separator
// is a comma, as a host that calls setlocale(LC_ALL, "") does for a German user, and
// back on destruction. Active() tells whether the machine has such a locale.

#include <memory>

namespace cranzel::test {

class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // Whether the thread now really prints a comma ("%f" of 0.5 is "0,500000").
    bool Active() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cranzel::test
