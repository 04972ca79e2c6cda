#pragma once

#include "kit/support/SupportDefs.h"

#include <string>

// Rows first to last of an image, counted from 1 at the top, both included:
// the numbers POV-Ray's +SR and +ER options take.
struct RowBand {
    int32 first = 0;
    int32 last = 0;

    int32 Rows() const { return last - first + 1; }
    bool Holds(int32 row) const { return row >= first && row <= last; }
    bool operator==(const RowBand&) const = default;

    // "+SR33" and "+ER64". NOTE: POV-Ray takes a value up to 1 as a fraction
    // of the height; row 1 comes out right either way (+SR1 is the top row,
    // +ER1 the bottom one, which is row 1 only in an image one row high), so
    // a band of a plan can always be said by its row numbers.
    std::string StartOption() const { return "+SR" + std::to_string(first); }
    std::string EndOption() const { return "+ER" + std::to_string(last); }
};
