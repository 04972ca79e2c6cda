#pragma once

#include "ChildProcess.h"

#include <chrono>
#include <string>

namespace testing_support {
class XvfbServer;
}

namespace e2e_testing {

// Hears the bells an X server sounds, as a person at the desk does. The
// program beeps when it has taken POV-Ray's end, so the bell, not the
// image on disk or POV-Ray's exit, tells a test that the window knows the
// render is over: a window closed before then asks about the render.
class BellListener {
public:
    explicit BellListener(const testing_support::XvfbServer& server);

    // False when the listener could not start hearing.
    bool Listening() const { return listening; }
    // Waits until count bells in all have sounded since the listener
    // started; false after limit.
    bool WaitForBells(int count, std::chrono::milliseconds limit = std::chrono::seconds(60));

private:
    testing_support::ChildProcess reporter;
    bool listening;
};

}
