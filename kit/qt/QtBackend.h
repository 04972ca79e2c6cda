#pragma once

// The one thing a program does to have its windows drawn by Qt 6 Widgets:
// install the display once at start-up, before the first window. The header
// includes nothing of Qt, so the program's own code stays free of it.
namespace kit::qt {

// Later calls do nothing more.
void InstallDisplay();

}
