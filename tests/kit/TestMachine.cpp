// What the kit tells of the machine: its processors and its memory.
#include "kit/kernel/MemoryInfo.h"
#include "kit/kernel/OS.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <string>

namespace {

// The machine's total memory from the kernel's own text, in bytes.
int64 TotalMemory()
{
    std::string text = testing_support::ReadFile("/proc/meminfo");
    size_t at = text.find("MemTotal:");
    return at == std::string::npos ? 0 : std::stoll(text.substr(at + 9)) * 1024;
}

// Confines the calling thread to its first processor for the object's life.
class OnOneProcessor {
public:
    OnOneProcessor()
    {
        sched_getaffinity(0, sizeof m_before, &m_before);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OnOneProcessor() { sched_setaffinity(0, sizeof m_before, &m_before); }
    OnOneProcessor(const OnOneProcessor&) = delete;
    OnOneProcessor& operator=(const OnOneProcessor&) = delete;

private:
    cpu_set_t m_before;
};

}

TEST(Machine, AvailableMemoryIsSomeOfTheMachinesMemory)
{
    system_info machine {};
    ASSERT_EQ(get_system_info(&machine), B_OK);
    EXPECT_GT(available_memory(machine), 0u);
    EXPECT_LE(available_memory(machine), static_cast<uint64>(TotalMemory()));
}

TEST(Machine, UsableProcessorsFollowTheProgramsConfinement)
{
    system_info machine {};
    ASSERT_EQ(get_system_info(&machine), B_OK);
    EXPECT_GE(machine.usable_cpu_count, 1);
    EXPECT_LE(machine.usable_cpu_count, machine.cpu_count);
    {
        OnOneProcessor confined;
        system_info there {};
        ASSERT_EQ(get_system_info(&there), B_OK);
        EXPECT_EQ(there.usable_cpu_count, 1);
        // The processors online are still all of them.
        EXPECT_EQ(there.cpu_count, machine.cpu_count);
    }
}

TEST(Machine, AvailableMemoryIsReadFromTheKernelsTextOrNotAtAll)
{
    struct Case {
        const char* text;
        int64 bytes;
    };
    for (const Case& given : {
             Case { "MemTotal:       24067684 kB\nMemFree:        14791944 kB\nMemAvailable:   19862300 kB\n",
                 int64(19862300) * 1024 },
             Case { "MemAvailable: 0 kB", 0 },
             Case { "MemAvailable:1 kB\n", 1024 },
             // Only at the start of a line, and only as kilobytes.
             Case { "XMemAvailable: 5 kB\n", -1 },
             Case { "MemAvailable: 5 MB\n", -1 },
             Case { "MemAvailable: kB\n", -1 },
             Case { "MemAvailable: 5", -1 },
             Case { "MemTotal: 5 kB\n", -1 },
             Case { "", -1 },
             // More than a signed 64-bit count of bytes holds.
             Case { "MemAvailable: 99999999999999999999 kB\n", -1 },
             Case { "MemAvailable: 9007199254740991 kB\n", int64(9007199254740991) * 1024 },
             Case { "MemAvailable: 9007199254740992 kB\n", -1 },
         })
        EXPECT_EQ(kit::AvailableMemoryIn(given.text), given.bytes) << given.text;
}
