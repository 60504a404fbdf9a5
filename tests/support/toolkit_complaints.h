#pragma once
// What a host must never find in its output from the plug-in's browser helper (and the
// engine processes the helper starts, which share its standard error): the toolkit's
// warnings and criticals, and sanitizer reports. GLib writes each as one line,
// "(program:pid): Domain-LEVEL **: time: text" ("LEVEL **" without a domain).

#include <sstream>
#include <string>
#include <vector>

namespace cranzel::test {

// [any thread] Every line of `output` that is such a complaint, in order.
inline std::vector<std::string> ToolkitComplaints(const std::string& output) {
    static constexpr const char* kMarks[] = {"WARNING **",       "CRITICAL **",   "ERROR **",
                                             "AddressSanitizer", "LeakSanitizer", "runtime error:"};
    std::vector<std::string> complaints;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        for (const char* mark : kMarks)
            if (line.find(mark) != std::string::npos) {
                complaints.push_back(line);
                break;
            }
    return complaints;
}

}  // namespace cranzel::test
