/*
 * Runs each argument separately through the INI parser and applies the results in order.
 */
#include "povray/PovRayCommandLine.h"

#include "povray/PovRayIni.h"

PovRaySettings ReadPovRayCommandLine(const std::vector<std::string>& arguments)
{
    PovRaySettings settings;
    // Starting at 1 skips the program; an empty list gives default settings.
    for (size_t index = 1; index < arguments.size(); ++index)
        settings.Apply(ParsePovRayIni(arguments[index], "").settings);
    return settings;
}
