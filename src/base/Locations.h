#pragma once

#include <string>
#include <vector>

// Where this platform keeps the outside programs and files that the program
// knows by fixed locations. These are the platform's places, not settings of
// the program's own: they follow the system's conventions (PATH, the XDG base
// directories, the home folder) and nothing else.
namespace Locations {

// POV-Ray's executable: the first "povray" on PATH, as an absolute path, or
// "/usr/bin/povray" when PATH has none (a launch then fails and says so).
std::string PovRayExecutable();

// The program that opens a file in the application associated with it:
// "xdg-open" from PATH, or "/usr/bin/xdg-open" when PATH has none.
std::string FileOpener();

// The desktop's tool for its database of file types and the applications
// that open them: "xdg-mime" from PATH, or "/usr/bin/xdg-mime" when PATH
// has none.
std::string MimeDatabaseTool();

// The folders desktop entries are looked for in, most important first:
// "applications" in $XDG_DATA_HOME (else ~/.local/share), then in each
// folder of $XDG_DATA_DIRS (else /usr/local/share and /usr/share). A
// relative folder in either is no folder of the desktop's: it counts as
// unset in the first, and is passed over in the second.
std::vector<std::string> ApplicationFolders();

// The settings file: "RaydockPrefs" in the user's settings folder
// ($XDG_CONFIG_HOME, else ~/.config), which is created when missing.
std::string SettingsFile();

// The folder of the program's notes of the cluster jobs it sent, beside the
// settings file: "scenecaster-cluster-jobs" in the user's settings folder.
std::string ClusterJobsFolder();

// The cluster job's gathering program, installed beside this program's own
// executable: "scenecaster-gather" in the folder of /proc/self/exe. Empty
// when the executable's folder cannot be told.
std::string GathererBesideProgram();

// The folder the file panel starts in when the settings name none: home.
std::string DefaultBrowseFolder();

// The name of POV-Ray's fatal-error file. POV-Ray 3.7 writes its stream
// files only into the folder of the output image, so this is a bare name;
// the file appears beside the rendered image, in the scene's folder.
inline constexpr const char* FatalErrorFile = "povrayfatal.txt";

// The first executable called name in the folders of search (PATH syntax),
// as an absolute path; empty when there is none.
std::string FindExecutable(const char* name, const char* search);

}
