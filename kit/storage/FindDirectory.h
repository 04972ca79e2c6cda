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

// Makes a new folder in parent, named prefix and six letters of its own
// that no folder there had, that only this user may enter (mode 0700) from
// the moment it is there: a private place for files handed to other
// programs by name. Fills path with it; on failure path is left as it was.
status_t create_private_directory(const char* parent, const char* prefix, BPath* path);
