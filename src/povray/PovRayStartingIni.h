#pragma once

#include <string>

// The INI file POV-Ray 3.7 reads before its command line, as Debian's build
// looks for it: the file $POVINI names, else povray.ini in the folder it
// runs in, else ~/.povray/3.7/povray.ini, else /etc/povray/3.7/povray.ini.
// Only the first that is there counts; without any, POV-Ray starts from its
// own defaults (an image 160 by 120, no display). Its options come before
// everything on the command line, which wins over them: Debian's own gives
// 800 by 600 and its display, which the program's arguments always say.
//
// Empty when none is there.
std::string PovRayStartingIni(const std::string& runFolder);
