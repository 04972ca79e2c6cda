/*
 * Runs the bell-reporter helper on the server's display and waits for its numbered lines.
 */
#include "BellListener.h"

#include "TestFiles.h"
#include "XvfbServer.h"

namespace e2e_testing {

BellListener::BellListener(const testing_support::XvfbServer& server)
    : reporter({ testing_support::HelperPath("bell-reporter") }, { "DISPLAY=" + server.Display() })
    , listening(reporter.WaitForOutput("listening\n"))
{
}

bool BellListener::WaitForBells(int count, std::chrono::milliseconds limit)
{
    // The newline keeps a wait for "bell 1" from matching "bell 10".
    return reporter.WaitForOutput("bell " + std::to_string(count) + "\n", limit);
}

}
