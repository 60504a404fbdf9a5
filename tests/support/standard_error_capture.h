#pragma once
// StandardErrorCapture: this process's standard error sent into a file for a while,
// and with it that of every child process started meanwhile (they inherit the
// descriptor), such as the browser helper a plug-in starts. When the capture ends
// the descriptor is the test's again and what was captured is copied to it, so the
// test log still shows everything; a child started during the capture keeps writing
// into the file, which Text() reads whenever asked.

#include <filesystem>
#include <string>

namespace cranzel::test {

class StandardErrorCapture {
public:
    // [any thread, while no other writes to standard error] Starts capturing into `file`.
    explicit StandardErrorCapture(std::filesystem::path file);
    // Ends the capture (if Stop has not) and copies it to the test's standard error.
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    bool Valid() const { return saved_ >= 0; }
    // Everything written into the file so far.
    std::string Text() const;
    // Gives standard error back to the test and copies the capture to it.
    void Stop();

private:
    std::filesystem::path file_;
    int saved_ = -1;  // the test's own standard error while capturing
};

}  // namespace cranzel::test
