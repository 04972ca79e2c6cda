/*
 * Keeps untyped pointers in order in one vector and adds the bounds checks that the vector leaves
 * out. An index out of range gives false or null and leaves the list as it was. Adding at the end,
 * removing by pointer and reading the first or last item all go through the indexed methods and
 * rely on their checks.
 */
#include "kit/support/List.h"

#include <algorithm>

BList::BList(int32 blockSize)
    : blockSize(blockSize > 0 ? blockSize : 1)
{
}

bool BList::AddItem(void* item)
{
    return AddItem(item, CountItems());
}

bool BList::AddItem(void* item, int32 index)
{
    // The count itself is a valid index and appends: with 3 items, 3 is accepted and 4 refused.
    if (index < 0 || index > CountItems())
        return false;
    // Grow in whole blocks, so a list that is filled one item at a time
    // reallocates once per block rather than by the library's own rule.
    if (items.size() == items.capacity())
        items.reserve(items.size() + static_cast<size_t>(blockSize));
    items.insert(items.begin() + index, item);
    return true;
}

void* BList::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    void* item = items[static_cast<size_t>(index)];
    // Later items move down by one, so a loop that removes while counting upwards skips the item
    // after each removed one.
    items.erase(items.begin() + index);
    return item;
}

bool BList::RemoveItem(void* item)
{
    int32 index = IndexOf(item);
    if (index < 0)
        return false;
    RemoveItem(index);
    return true;
}

void BList::MakeEmpty()
{
    items.clear();
}

void* BList::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return items[static_cast<size_t>(index)];
}

void* BList::FirstItem() const
{
    return ItemAt(0);
}

void* BList::LastItem() const
{
    // On an empty list this asks for index -1, which ItemAt answers with null.
    return ItemAt(CountItems() - 1);
}

int32 BList::IndexOf(void* item) const
{
    // Compares addresses, not what they point to, and stops at the first match. A pointer added
    // twice therefore needs two calls of RemoveItem to be gone.
    auto found = std::find(items.begin(), items.end(), item);
    return found == items.end() ? -1 : static_cast<int32>(found - items.begin());
}

bool BList::HasItem(void* item) const
{
    return IndexOf(item) >= 0;
}

int32 BList::CountItems() const
{
    return static_cast<int32>(items.size());
}

bool BList::IsEmpty() const
{
    return items.empty();
}
