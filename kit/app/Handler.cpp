#include "kit/app/Handler.h"

#include "kit/app/Looper.h"

#include <atomic>

namespace {

std::atomic<int32> nextToken { 1 };

}

BHandler::BHandler(const char* name)
    : m_token(nextToken.fetch_add(1, std::memory_order_relaxed))
{
    SetName(name);
}

BHandler::~BHandler()
{
    // A handler still in a looper is taken out, so nothing can be
    // delivered to it once it is gone.
    if (m_looper && m_looper != this)
        m_looper->RemoveHandler(this);
}

void BHandler::MessageReceived(BMessage*)
{
}

BLooper* BHandler::Looper() const
{
    return m_looper;
}

void BHandler::SetName(const char* newName)
{
    m_hasName = newName != nullptr;
    m_name = newName ? newName : "";
}

const char* BHandler::Name() const
{
    return m_hasName ? m_name.c_str() : nullptr;
}
