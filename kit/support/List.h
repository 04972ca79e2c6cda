#pragma once

#include "kit/support/SupportDefs.h"

#include <vector>

// An ordered list of untyped pointers. The list owns none of its items:
// whoever puts an item in frees it.
class BList {
public:
    explicit BList(int32 blockSize = 20);
    BList(const BList&) = default;
    BList& operator=(const BList&) = default;
    virtual ~BList() = default;

    // At the end, or in front of the item at index (0 to CountItems()).
    bool AddItem(void* item);
    bool AddItem(void* item, int32 index);

    // The removed item, or null when index is out of range.
    void* RemoveItem(int32 index);
    bool RemoveItem(void* item);
    void MakeEmpty();

    void* ItemAt(int32 index) const;
    int32 IndexOf(void* item) const;
    int32 CountItems() const;
    bool IsEmpty() const;

private:
    std::vector<void*> m_items;
    int32 m_blockSize;
};
