#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

namespace testing_support {

// A private X server (Xvfb) on a free display, with the openbox window
// manager on it when asked, so that windows get frames and a close button
// as on a desktop. Both end with the object.
class XvfbServer {
public:
    explicit XvfbServer(bool withWindowManager = true, int width = 1280, int height = 1024);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False when the server, or the window manager asked for, did not
    // come up ready.
    bool Running() const { return display >= 0; }
    // ":N", for DISPLAY.
    std::string Display() const;
    // Runs a shell command with DISPLAY set to this server; its standard
    // output, trimmed of the last line end.
    std::string Run(const std::string& command) const;
    // The id of a window on screen whose title matches the extended
    // regular expression namePattern (no single quotes); empty when none
    // shows within limit.
    std::string WaitForVisibleWindow(const std::string& namePattern,
        std::chrono::seconds limit = std::chrono::seconds(30)) const;
    // Saves a screenshot of the whole screen, or of one window, as PNG.
    bool Screenshot(const std::string& path, const std::string& window = "root") const;

private:
    bool StartWindowManager();

    int display = -1;
    pid_t server = -1;
    pid_t windowManager = -1;
};

// Width and height of a PNG file, from its header; false when it is none.
bool PngSize(const std::string& path, int* width, int* height);

// The folder where tests leave what a person may want to look at
// afterwards (screenshots): build/test-artifacts/.
std::string ArtifactFolder();

}
