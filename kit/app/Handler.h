#pragma once

#include "kit/support/SupportDefs.h"

#include <string>

class BLooper;
class BMessage;

// Something that messages can be addressed to. A handler belongs to at most
// one looper, on whose thread its MessageReceived runs.
class BHandler {
public:
    explicit BHandler(const char* name = nullptr);
    BHandler(const BHandler&) = delete;
    BHandler& operator=(const BHandler&) = delete;
    virtual ~BHandler();

    // The base does nothing with a message: it ends here unanswered.
    virtual void MessageReceived(BMessage* message);

    BLooper* Looper() const;
    void SetName(const char* name);
    const char* Name() const;

    // Identifies the handler in messages addressed to it. Kit use.
    int32 Token() const { return m_token; }

private:
    friend class BLooper;

    BLooper* m_looper = nullptr;
    std::string m_name;
    bool m_hasName = false;
    int32 m_token;
};
