#pragma once

#include "kit/support/SupportDefs.h"

class BPath;

enum directory_which {
    B_USER_DIRECTORY,           // the home folder
    B_USER_SETTINGS_DIRECTORY,  // $XDG_CONFIG_HOME, else ~/.config
};

// Fills path with the folder. The settings folder is created when it is
// missing, and so is any folder when create is true; when that fails, path
// still names the folder and the result says why.
status_t find_directory(directory_which which, BPath* path, bool create = false);
