/*
 * Wraps a screen index and asks the display afresh at each question, so an object can become
 * invalid when screens go away.
 */
#include "kit/interface/Screen.h"

#include "kit/interface/DisplayEngine.h"

#include <vector>

namespace {

bool Exists(screen_id which)
{
    return which.id >= 0 && static_cast<size_t>(which.id) < kit::Display().ScreenFrames().size();
}

}

BScreen::BScreen(screen_id which)
    : m_id(which)
{
}

bool BScreen::IsValid() const
{
    return Exists(m_id);
}

status_t BScreen::SetToNext()
{
    if (!Exists(m_id))
        return B_ERROR;
    // With two screens, going on from 1 leaves the id at 2 and returns B_ERROR; later calls then
    // stop at the check above.
    ++m_id.id;
    return Exists(m_id) ? B_OK : B_ERROR;
}

screen_id BScreen::ID() const
{
    return m_id;
}

BRect BScreen::Frame() const
{
    // One copy of the list serves both the check and the lookup, so the index cannot outrun a list
    // that shrinks in between.
    std::vector<BRect> frames = kit::Display().ScreenFrames();
    if (m_id.id < 0 || static_cast<size_t>(m_id.id) >= frames.size())
        return BRect();
    return frames[static_cast<size_t>(m_id.id)];
}

bool BScreen::CanPlaceWindows() const
{
    return kit::Display().CanPlaceWindows();
}
