#pragma once

#include "povray/PovRayKey.h"

#include <optional>
#include <string>
#include <string_view>

// What an option is to POV-Ray 3.7.
enum class PovRayOptionKind : uint8 {
    Switch,   // "+" or "-", its letters and perhaps a value: +W320, -D, +O"my dir/"
    Setting,  // an INI-style Key=Value: Width=320, Output_File_Name=x.png
    File,     // a name standing alone: an INI file, a scene (.pov) or a library folder (ending in /)
};

// One option, read as POV-Ray 3.7 reads it: what it sets, and the value as
// POV-Ray takes it, or why POV-Ray refuses it.
struct PovRayOption {
    PovRayOptionKind kind = PovRayOptionKind::File;
    // A switch's letters or a setting's name, as POV-Ray spells them ("KFI",
    // "Output_File_Name"); for one POV-Ray does not know, as written.
    std::string name;
    // A switch's sign: true for "+".
    bool on = true;
    // What follows the letters or the "=", or the file name.
    std::string value;
    PovRayValueType type = PovRayValueType::Text;
    // What the value sets, and what a switch's sign sets.
    PovRayKey key = PovRayKey::Other;
    PovRayKey sign = PovRayKey::Other;

    // The value read, where it is a number or a truth.
    int32 integer = 0;
    double number = 0;
    bool truth = false;
    // +F and Output_File_Type: the type letter in upper case (N, C, T, P, J,
    // B, E or H); +F's bit depth (0 when it gives none) and its g.
    char fileType = 0;
    int32 bitsPerColor = 0;
    bool grayscale = false;

    // Why POV-Ray refuses the option, in a sentence; empty when it takes it.
    std::string refusal;

    bool Refused() const { return !refusal.empty(); }
    // Whether the value is a file name that holds a byte beyond ASCII: POV-Ray
    // 3.7 keeps such names in UCS-2 and garbles every letter beyond ASCII on
    // the way, so it opens or writes another file than the one named (an
    // output folder "/home/me/Scènes/" becomes the image "/home/me/Sc .png").
    // INI file names are kept as they are, and are not garbled.
    bool Garbled() const;

    // The option as one argument of POV-Ray's command line, written so that
    // POV-Ray reads this very option back from it: a value with a blank,
    // a quote, ";" or "#" in quotes (+O"/my renders/x.png"). Nothing when
    // the value holds both kinds of quote and cannot be said at all.
    std::optional<std::string> Argument() const;
};

// A word of options as the user meant it (quotes taken away, see
// PovRayWords.h), read as one option: a switch when it begins with "+" or
// "-", a setting when a name POV-Ray knows comes before its first "=", and
// else a file name, which POV-Ray refuses when it holds an "=".
PovRayOption ReadPovRayOption(std::string_view word);

// A switch as an INI file gives it: the letters and what follows them up to
// the next blank, and the value in quotes right after them, if any (with a
// quoted value, the letters must be the switch's whole name).
PovRayOption PovRaySwitchOption(bool on, std::string_view letters, const std::optional<std::string>& quoted);
// A setting of a name, with its value as read from the command line or an
// INI file; refused when POV-Ray knows no setting of that name.
PovRayOption PovRaySettingOption(std::string_view name, std::string_view value);
// A name standing alone: a scene when it ends in ".pov" (in any case), a
// library folder when it ends in "/", else an INI file, perhaps with a
// "[section]".
PovRayOption PovRayFileOption(std::string_view name);
