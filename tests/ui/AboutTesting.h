#pragma once

// What the about window's tests share: an application object with its
// resources, run on the test's thread while another thread plays the user,
// and a plain window in the main window's place.

#include "app/Raydock.h"
#include "kit/interface/Window.h"

#include "ScopedVariable.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <functional>

class QWidget;
class RDAboutWin;

namespace about_testing {

class AboutFixture : public testing::Test {
protected:
    AboutFixture();

    // Runs the application's loop here while user plays on a thread of its
    // own, then quits the application; returns once the loop has ended.
    void RunWhile(Raydock& application, const std::function<void()>& user);

    // The application's main window, at its first frame (50, 50, 350,
    // 225) in a home folder without settings.
    BWindow* AttachMainWindow(Raydock& application);

    // The application's about window, read between two of its messages.
    static RDAboutWin* AboutWindowOf(Raydock& application);
    // Waits until the application's about window is shown at where.
    static RDAboutWin* ShownAt(Raydock& application, BPoint where);
    // Asks for the about window as the platform does, and waits until the
    // application has handled the request: the window is shown at where.
    static RDAboutWin* RequestAbout(Raydock& application, BPoint where);

    testing_support::Watchdog watchdog { "about window", std::chrono::seconds(60) };
    // No test reads or writes the settings of the person running it.
    testing_support::TemporaryFolder home;
    testing_support::ScopedVariable homeFolder { "HOME", home.Path() };
    testing_support::ScopedVariable configFolder { "XDG_CONFIG_HOME", home / "config" };
};

// On the display thread: the window's widget, and whether it is on screen.
QWidget* WidgetOf(BWindow* window);
// From any thread other than the display's and the window's: the window
// is shown (hidden) both in the kit and on the display.
bool ShownOnScreen(BWindow* window);
bool HiddenOnScreen(BWindow* window);

}
