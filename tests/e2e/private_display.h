#pragma once
// PrivateDisplay: an X server of the test's own (Xvfb on a display number it picks
// itself), so that no window of another test can cover, move or take input from the
// windows this test looks at and clicks. It ends with the object, and with the test
// process should the test die.

#include <string>
#include <sys/types.h>

namespace cranzel::test {

class PrivateDisplay {
public:
    // Starts the server; Valid() is false when Xvfb is missing or did not start.
    PrivateDisplay(int width = 1280, int height = 800);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool Valid() const { return !name_.empty(); }
    // ":<number>", for DISPLAY.
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace cranzel::test
