/*
 * Weighs what a render would take in memory and disk against what the machine has left, and words
 * the question to the user. For gathers the four figures, Fits compares them, and Question puts
 * them into text through Bytes. A figure that could not be read keeps its default, which Fits and
 * Question both test for.
 */
#include "ui/RenderRoom.h"

#include "kit/kernel/OS.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Volume.h"
#include "povray/PovRayNeeds.h"

#include <charconv>

RenderRoom RenderRoom::For(int32 width, int32 height, int32 threads, const std::string& folder)
{
    RenderRoom room;
    room.memoryNeeded = PovRayNeeds::MemoryBytes(width, height, threads);
    room.diskNeeded = PovRayNeeds::StateFileBytes(width, height);
    system_info machine {};
    if (get_system_info(&machine) == B_OK)
        room.memoryFree = available_memory(machine);
    BVolume volume;
    // An empty folder, or one whose volume can't be found, leaves diskFree at -1.
    if (!folder.empty() && BEntry(folder.c_str(), true).GetVolume(&volume) == B_OK) {
        off_t free = volume.FreeBytes();
        if (free >= 0)
            room.diskFree = free;
    }
    return room;
}

bool RenderRoom::Fits() const
{
    // Zero means unknown for memory only: a diskFree of 0 is a full disk.
    bool memory = memoryFree == 0 || memoryNeeded <= memoryFree;
    bool disk = diskFree < 0 || diskNeeded <= static_cast<uint64>(diskFree);
    return memory && disk;
}

std::string RenderRoom::Question(int32 width, int32 height, const std::string& folder) const
{
    std::string text = "A render of " + std::to_string(width) + " \xC3\x97 " + std::to_string(height)
        + " pixels makes POV-Ray grow to about " + Bytes(memoryNeeded) + " of memory, and this computer has "
        + (memoryFree == 0 ? std::string("no word of its free memory") : Bytes(memoryFree) + " free") + ". ";
    // Bytes takes an unsigned count, so a negative diskFree must be caught before the call.
    text += "POV-Ray also keeps the state of the render in a file of about " + Bytes(diskNeeded) + " in " + folder
        + ", " + (diskFree < 0 ? std::string("whose free room is not known") : "where " + Bytes(diskFree) + " are free")
        + ".\n\nRender it anyway?";
    return text;
}

std::string RenderRoom::Bytes(uint64 bytes)
{
    struct Unit {
        uint64 size;
        const char* name;
    };
    // Largest first, since the loop stops at the first unit that bytes reaches: 1,500,000 passes
    // TB and GB and gives "1.5 MB".
    static constexpr Unit Units[] = { { 1000ull * 1000 * 1000 * 1000, "TB" }, { 1000ull * 1000 * 1000, "GB" },
        { 1000ull * 1000, "MB" }, { 1000, "kB" } };
    for (const Unit& unit : Units) {
        if (bytes < unit.size)
            continue;
        double value = static_cast<double>(bytes) / static_cast<double>(unit.size);
        // to_chars writes no terminator, so one char is held back for it.
        char number[32];
        // One decimal below a hundred of a unit, none above: "19.7 GB",
        // "730 MB".
        auto written = std::to_chars(number, number + sizeof number - 1, value, std::chars_format::fixed,
            value < 100 ? 1 : 0);
        *written.ptr = '\0';
        return std::string(number) + " " + unit.name;
    }
    // Reached only below 1000, zero included.
    return std::to_string(bytes) + " bytes";
}
