#include "ProgramOnScreen.h"

#include "StandIn.h"
#include "TestFiles.h"
#include "XvfbServer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace e2e_testing {

namespace {

std::vector<std::string> CommandLine(const std::vector<std::string>& arguments, const std::string& folder)
{
    std::vector<std::string> command;
    // env changes the folder and then becomes the program: one process.
    if (!folder.empty())
        command = { "/usr/bin/env", "-C", folder };
    command.push_back(SCENECASTER_PROGRAM);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

std::vector<std::string> Environment(const XvfbServer& server, const std::vector<std::string>& extra)
{
    std::vector<std::string> environment = extra;
    environment.push_back("DISPLAY=" + server.Display());
    environment.push_back("QT_QPA_PLATFORM=xcb");
    // NOTE: a private X server comes without a session bus. Without an
    // address, libdbus (which Qt's accessibility asks for the bus) starts a
    // helper process to find one; in the AddressSanitizer build, with the
    // whole suite running, Qt's start was seen to wait on that helper's pipe
    // for good, and the window never came up. A bus address that leads
    // nowhere is refused at once, as on a desktop without accessibility.
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/scenecaster-test-bus");
    return environment;
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// NOTE: xdotool's mousemove --sync waits for the pointer to move, and long
// (some 15 seconds) when it is already where it is sent: a click at the place
// of the last one, in a window that opened where the last one did.
void MovePointer(const XvfbServer& server, long x, long y)
{
    std::string at = server.Run("xdotool getmouselocation --shell");
    if (at.find("X=" + std::to_string(x) + "\n") != std::string::npos
        && at.find("Y=" + std::to_string(y) + "\n") != std::string::npos)
        return;
    server.Run("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
}

// The main window's layout: each menu field's bar starts 90 into the field,
// the fields 25 apart in the box, which is 6 in from the window's edges.
constexpr double FieldBarLeft = 6 + 5 + 90;
constexpr double FieldTop = 6 + 5;
constexpr double FieldSpacing = 25;
constexpr double FieldHeight = 20;

// The custom size dialog's controls, in the dialog: the entries' text starts
// 50 into each, the box is 6 in from the dialog's edges.
constexpr double SizeEntryX = 6 + 5 + 50 + 25;
constexpr double WidthEntryY = 6 + 25 + 10;
constexpr double HeightEntryY = 6 + 50 + 10;
constexpr double SetButtonX = 6 + 7 + 29.75;
constexpr double SetButtonY = 6 + 88 + 12.5;

}

ProgramOnScreen::ProgramOnScreen(const XvfbServer& onServer, const std::vector<std::string>& arguments,
    const std::vector<std::string>& extra, const std::string& folder)
    : server(onServer)
    , program(CommandLine(arguments, folder), Environment(server, extra))
{
}

std::string ProgramOnScreen::WaitForMainWindow(const std::string& title)
{
    mainWindow = WaitForWindowTitled(server, title);
    widthAtStart = static_cast<float>(MainGeometry().width - 1);
    return mainWindow;
}

void ProgramOnScreen::ClickAt(const std::string& window, double x, double y, int button) const
{
    Geometry where = GeometryOf(server, window);
    MovePointer(server, std::lround(where.x + x), std::lround(where.y + y));
    server.Run("xdotool click " + std::to_string(button));
}

void ProgramOnScreen::Press(const std::string& keys) const
{
    server.Run("xdotool key " + keys);
}

void ProgramOnScreen::PressIn(const std::string& window, const std::string& keys) const
{
    // Real key presses into the window the window manager has made active;
    // keys sent to a window directly are marked as sent, and Qt's pop-ups
    // pass them by.
    server.Run("xdotool windowactivate --sync " + window + " 2>/dev/null");
    testing_support::WaitUntil([&] { return server.Run("xdotool getactivewindow 2>/dev/null") == window; });
    Press(keys);
}

void ProgramOnScreen::Type(const std::string& text) const
{
    // Letters beyond ASCII go on keys of their own first, as on a keyboard
    // that has them (KeyMapper.cpp says why).
    if (std::any_of(text.begin(), text.end(), [](char letter) { return static_cast<unsigned char>(letter) >= 0x80; }))
        server.Run(testing_support::HelperPath("key-mapper") + " " + Quoted(text));
    server.Run("xdotool type -- " + Quoted(text));
}

void ProgramOnScreen::Drag(int fromX, int fromY, int toX, int toY) const
{
    // A person's drag takes a moment at each end; so does Qt's reading of
    // one as a drag rather than a click.
    server.Run("xdotool mousemove --sync " + std::to_string(fromX) + " " + std::to_string(fromY)
        + " sleep 0.1 mousedown 1 sleep 0.1 mousemove --sync " + std::to_string((fromX + toX) / 2) + " "
        + std::to_string((fromY + toY) / 2) + " sleep 0.1 mousemove --sync " + std::to_string(toX) + " "
        + std::to_string(toY) + " sleep 0.1 mouseup 1");
}

std::string ProgramOnScreen::SelectByDragging(int fromX, int fromY, int toX, int toY) const
{
    // The program takes the selection when it handles the button's release,
    // which on a loaded machine comes well after xdotool has sent it; asked
    // before then, the server says nobody holds one. So the selection is
    // ended first, and read once somebody holds it again: the program, with
    // all of the drag.
    std::string reader = testing_support::HelperPath("selection-reader");
    server.Run(reader + " --clear");
    Drag(fromX, fromY, toX, toY);
    std::string selected;
    testing_support::WaitUntil([&] {
        selected = server.Run(reader + " 2>/dev/null");
        return !selected.empty();
    });
    return selected;
}

void ProgramOnScreen::PointerAway() const
{
    Geometry screen = ScreenGeometry(server);
    MovePointer(server, screen.width - 1, screen.height - 1);
}

void ProgramOnScreen::ChooseFromMenu(int field, int item, int openOn) const
{
    ClickAt(mainWindow, FieldBarLeft + 10, FieldTop + field * FieldSpacing + FieldHeight / 2);
    testing_support::WaitUntil([&] { return AnyPopUp(server); });
    std::string keys;
    int at = openOn;
    for (; at < item; ++at)
        keys += "Down ";
    for (; at > item; --at)
        keys += "Up ";
    Press(keys + "Return");
    testing_support::WaitUntil([&] { return !AnyPopUp(server); });
}

Geometry ProgramOnScreen::RenderButtonArea() const
{
    Geometry window = MainGeometry();
    double width = window.width - 1;
    double height = window.height - 1;
    double button = widthAtStart / 3 - 10;
    return { static_cast<int>(std::lround(width / 2 + 5)), static_cast<int>(std::lround(height - 30)),
        static_cast<int>(std::lround(button)) + 1, 26 };
}

void ProgramOnScreen::ClickRender() const
{
    Geometry button = RenderButtonArea();
    ClickAt(mainWindow, button.x + button.width / 2.0, button.y + button.height / 2.0);
}

void ProgramOnScreen::ClickEdit() const
{
    Geometry window = MainGeometry();
    double button = widthAtStart / 3 - 10;
    ClickAt(mainWindow, (window.width - 1) / 2.0 - 5 - button / 2, (window.height - 1) - 17.5);
}

void ProgramOnScreen::ClickCloseButton(const std::string& window) const
{
    // The close button is the last of the title bar's buttons, a square as
    // high as the bar less its margins, at the frame's right end.
    Geometry content = GeometryOf(server, window);
    FrameExtents frame = FrameExtentsOf(server, window);
    int x = content.x + content.width + frame.right - frame.top / 2;
    int y = content.y - frame.top / 2;
    MovePointer(server, x, y);
    server.Run("xdotool click 1");
}

int ProgramOnScreen::WaitForExit()
{
    int status = program.Wait(std::chrono::seconds(30));
    // A program still running holds its streams open: the failure is told,
    // not waited for.
    if (status >= 0)
        program.WaitForStreamsToClose();
    return status;
}

int ProgramOnScreen::CloseAndWait()
{
    ClickCloseButton(mainWindow);
    return WaitForExit();
}

void ProgramOnScreen::BrowseTo(const std::string& path, int markedScene) const
{
    // "Browse..." closes the file menu; the arrow keys wrap round to it
    // from the first item, or from none.
    ClickAt(mainWindow, FieldBarLeft + 10, FieldTop + FieldHeight / 2);
    testing_support::WaitUntil([&] { return AnyPopUp(server); });
    std::string keys;
    for (int at = std::max(markedScene, 0); at >= 0; --at)
        keys += "Up ";
    Press(keys + "Return");
    std::string dialog = WaitForWindowTitled(server, "Open");
    // The name field has the focus when the dialog opens.
    Type(path);
    PressIn(dialog, "Return");
    WaitUntilUnmapped(server, dialog);
}

std::string ProgramOnScreen::OpenCustomSizeDialog(int customSizes) const
{
    ChooseFromMenu(1, 7 + customSizes);
    return WaitForWindowTitled(server, "Custom size");
}

void ProgramOnScreen::EnterCustomSize(const std::string& dialog, const std::string& width, const std::string& height) const
{
    // Whatever the entry held goes first, also when nothing is typed.
    ClickAt(dialog, SizeEntryX, WidthEntryY);
    Press("ctrl+a BackSpace");
    Type(width);
    ClickAt(dialog, SizeEntryX, HeightEntryY);
    Press("ctrl+a BackSpace");
    Type(height);
    ClickAt(dialog, SetButtonX, SetButtonY);
}

}
