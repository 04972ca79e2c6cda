#pragma once

#include "kit/support/SupportDefs.h"

#include <optional>

// A whole number typed into a field, blanks around it allowed. An empty
// field is nothing typed, told apart from text that is no number.
struct TypedNumber {
    bool empty = false;
    std::optional<int32> value;
};

TypedNumber ReadTypedNumber(const char* text);
