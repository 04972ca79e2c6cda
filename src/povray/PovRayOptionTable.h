#pragma once

#include "povray/PovRayKey.h"

#include <span>
#include <string_view>

// The options POV-Ray 3.7 knows, as Debian's build of it accepts them.

// A switch: "+" or "-", its letters, and perhaps a value right after them.
struct PovRaySwitch {
    const char* letters;
    PovRayValueType value;
    PovRayKey key;   // what the value sets
    PovRayKey sign;  // what "+" and "-" set; Other when it is nothing the program follows
};

// An INI-style setting, Key=Value, on the command line or in an INI file.
struct PovRaySetting {
    const char* name;
    PovRayValueType value;
    PovRayKey key;
};

// Every switch, in the order POV-Ray tries them on a word: it takes the
// first whose letters begin the word (in any case) and which wants a value
// exactly when letters follow them (PovRaySwitchOption reads a switch so).
// A switch comes before every shorter one it begins with, so +KFI1 is
// Initial_Frame and not Final_Clock "I1", and the value of +SF0.5 a
// fraction while +SF5 is a frame.
std::span<const PovRaySwitch> PovRaySwitches();
std::span<const PovRaySetting> PovRaySettingNames();

// The setting of that name, compared in any case; null when there is none.
const PovRaySetting* FindPovRaySetting(std::string_view name);
