/*
 * Remembers a path on the volume, not the figures, so each query asks the system again and can
 * fail even after SetTo succeeded.
 */
#include "kit/storage/Volume.h"

#include "kit/kernel/System.h"

status_t BVolume::SetTo(const std::string& pathOnIt)
{
    m_path = pathOnIt;
    m_status = kit::sys::statvfs(m_path.c_str()).Status();
    return m_status;
}

dev_t BVolume::Device() const
{
    kit::sys::Result<kit::sys::VolumeRoom> room = kit::sys::statvfs(m_path.c_str());
    return room.Ok() ? room.value.device : static_cast<dev_t>(-1);
}

// A failure takes the place of the size. Statuses are negative, so callers must test for below
// zero before using the result.
off_t BVolume::Capacity() const
{
    if (m_status != B_OK)
        return m_status;
    kit::sys::Result<kit::sys::VolumeRoom> room = kit::sys::statvfs(m_path.c_str());
    return room.Ok() ? static_cast<off_t>(room.value.capacity) : room.Status();
}

off_t BVolume::FreeBytes() const
{
    if (m_status != B_OK)
        return m_status;
    kit::sys::Result<kit::sys::VolumeRoom> room = kit::sys::statvfs(m_path.c_str());
    return room.Ok() ? static_cast<off_t>(room.value.available) : room.Status();
}
