#pragma once

#include "kit/support/SupportDefs.h"

#include <string>
#include <sys/types.h>

// The file system volume that holds an entry (BEntry::GetVolume): how large
// it is and how much of it is still free, asked of the system each time.
class BVolume {
public:
    BVolume() = default;

    status_t InitCheck() const { return m_status; }
    dev_t Device() const;
    // Its bytes, and those an ordinary program may still fill (the system
    // may keep some back for the administrator); -1, or the status, when the
    // system does not tell.
    off_t Capacity() const;
    off_t FreeBytes() const;

private:
    friend class BEntry;
    status_t SetTo(const std::string& pathOnIt);

    std::string m_path;
    status_t m_status = B_NO_INIT;
};
