#pragma once

#include <string>

// The desktop file id of the application the desktop opens files of that
// MIME type with ("org.gnome.gedit.desktop"), as the desktop's own database
// says (xdg-mime query default); empty when it names none, or cannot be
// asked. Waits for the answer: not for a window's thread.
std::string DefaultApplicationFor(const char* mimeType);
