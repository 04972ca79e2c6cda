#pragma once

#include "kit/kernel/OS.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// What a team writes to one of its streams: the last bytes of it, up to
// room (by default all of them), kept as they come on the kit's listener
// thread and read once the team has ended. The listener holds the object,
// so the text is safe to write to even after whoever started the team has
// gone, or was killed while it waited.
class TeamOutput : public std::enable_shared_from_this<TeamOutput> {
public:
    static std::shared_ptr<TeamOutput> Make(size_t room = SIZE_MAX);

    output_listener Listener();
    std::string Text() const;

private:
    explicit TeamOutput(size_t room);
    void Add(const char* data, size_t length);

    const size_t m_room;
    mutable std::mutex m_lock;
    std::string m_text;  // guarded by m_lock
};
