/*
 * Appends each chunk a listener receives and trims it to the room under one lock, so Text() copies
 * out a whole state.
 */
#include "base/TeamOutput.h"

std::shared_ptr<TeamOutput> TeamOutput::Make(size_t room)
{
    // std::make_shared could not reach the private constructor.
    return std::shared_ptr<TeamOutput>(new TeamOutput(room));
}

TeamOutput::TeamOutput(size_t room)
    : m_room(room)
{
}

output_listener TeamOutput::Listener()
{
    return [self = shared_from_this()](const char* data, size_t length) { self->Add(data, length); };
}

std::string TeamOutput::Text() const
{
    std::lock_guard guard(m_lock);
    return m_text;
}

void TeamOutput::Add(const char* data, size_t length)
{
    std::lock_guard guard(m_lock);
    m_text.append(data, length);
    // The oldest bytes go first: with a room of 4, "abc" and then "def" leave "cdef".
    if (m_text.size() > m_room)
        m_text.erase(0, m_text.size() - m_room);
}
