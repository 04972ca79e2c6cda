#pragma once

#include "kit/interface/DisplayEngine.h"

class QWidget;

namespace kit::qt {

class WindowPeer;

// Fills an alert's window with its icon, text and buttons, sizes it to
// them, centres it over owner (on the screen when there is none) and shows
// it, modal to the application. An alert without a title of its own is
// titled with the application's name.
void ShowAlertIn(WindowPeer* window, const AlertState& state, QWidget* owner);

// The property of an alert's button that holds the key pressing it, as an
// int: B_ESCAPE or a character.
inline constexpr const char* AlertShortcutProperty = "kit alert shortcut";
// The property, true, of the alert's button that Escape presses.
inline constexpr const char* AlertEscapeProperty = "kit alert escape";

}
