#pragma once
// CallLog: what a test double was called with, one readable line per call, so a
// test can compare the exact sequence; and the plain values of a plug-in's
// parameters in index order.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace cranzel::test {

class CallLog {
public:
    std::vector<std::string> log;

protected:
    [[gnu::format(printf, 2, 3)]] void Record(const char* format, ...) {
        char line[160];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        log.emplace_back(line);
    }
};

// Every parameter's current plain value, in index order.
template <typename Plugin>
std::vector<double> ParamValues(const Plugin& plugin) {
    std::vector<double> values;
    for (int i = 0; i < plugin.NParams(); ++i) values.push_back(plugin.GetParam(i)->GetValue());
    return values;
}

}  // namespace cranzel::test
