#include "kit/app/Handler.h"

#include "kit/app/Looper.h"

#include <atomic>

namespace {

std::atomic<int32> nextToken { 1 };

}

BHandler::BHandler(const char* name)
    : token(nextToken.fetch_add(1, std::memory_order_relaxed))
{
    SetName(name);
}

BHandler::~BHandler()
{
    // A handler still in a looper is taken out, so nothing can be
    // delivered to it once it is gone.
    if (looper && looper != this)
        looper->RemoveHandler(this);
}

void BHandler::MessageReceived(BMessage*)
{
}

BLooper* BHandler::Looper() const
{
    return looper;
}

void BHandler::SetName(const char* newName)
{
    hasName = newName != nullptr;
    name = newName ? newName : "";
}

const char* BHandler::Name() const
{
    return hasName ? name.c_str() : nullptr;
}
