#pragma once

#include "ChildProcess.h"
#include "OnScreen.h"

#include <string>
#include <vector>

namespace e2e_testing {

// build/scenecaster started as a person starts it, on a private X server
// with a window manager, and the person's hands: the pointer and the
// keyboard (xdotool), aimed at the controls where the main window's layout
// puts them.
class ProgramOnScreen {
public:
    // The program, with these arguments, running in folder (empty: where
    // the test runs), with the test's environment and extra in front.
    ProgramOnScreen(const XvfbServer& server, const std::vector<std::string>& arguments = {},
        const std::vector<std::string>& extra = {}, const std::string& folder = "");

    testing_support::ChildProcess& Process() { return program; }
    // Waits until the main window is on the screen with that title; its
    // size at that moment is the one its buttons were made for.
    std::string WaitForMainWindow(const std::string& title);
    const std::string& MainWindow() const { return mainWindow; }
    Geometry MainGeometry() const { return GeometryOf(server, mainWindow); }

    // The hands. Points are in the coordinates of a window's content area.
    void ClickAt(const std::string& window, double x, double y, int button = 1) const;
    void Press(const std::string& keys) const;
    void PressIn(const std::string& window, const std::string& keys) const;
    void Type(const std::string& text) const;
    // Holds the button down from one point of the screen to another.
    void Drag(int fromX, int fromY, int toX, int toY) const;
    // Selects text as Drag does and returns what the program then holds as
    // the X server's primary selection: what a middle click would paste.
    std::string SelectByDragging(int fromX, int fromY, int toX, int toY) const;
    // Moves the pointer out of the way of everything the program shows.
    void PointerAway() const;

    // The main window's five menu fields, 0 (scene file) to 4 (display):
    // opens the field's menu with a click and chooses its item-th item
    // (separators not counted) with the arrow keys and Enter. A menu opens
    // on its marked item, openOn (-1 when none is marked, and the first
    // arrow down goes to the first item).
    void ChooseFromMenu(int field, int item, int openOn = -1) const;
    void ClickRender() const;
    void ClickEdit() const;
    // Where the render button is drawn, in the main window.
    Geometry RenderButtonArea() const;
    // Clicks the close button the window manager put in the window's frame.
    void ClickCloseButton(const std::string& window) const;
    // Waits, at most half a minute, for the program to end, and for its
    // output to be whole; its exit status.
    int WaitForExit();
    // Closes the main window with its close button; the exit status.
    int CloseAndWait();

    // "Browse..." (the file menu's last item), then the path typed into the
    // file dialog's name field and Enter. markedScene: the recent scene the
    // menu opens on, -1 for none.
    void BrowseTo(const std::string& path, int markedScene = -1) const;
    // "Custom..." in the size menu (after the presets and customSizes custom
    // sizes); the dialog's id once it is up.
    std::string OpenCustomSizeDialog(int customSizes = 0) const;
    // Both numbers typed into the dialog's entries, then Set clicked.
    void EnterCustomSize(const std::string& dialog, const std::string& width, const std::string& height) const;

private:
    const XvfbServer& server;
    testing_support::ChildProcess program;
    std::string mainWindow;
    float widthAtStart = 0;  // the main window's bounds width when it was made
};

}
