// How the pool of POV-Rays is planned: whether a launch can be split at all,
// how many processes with how many threads, and the runs they take.
#include "render/FramePoolPlan.h"

#include "povray/PovRayNeeds.h"

#include <gtest/gtest.h>

namespace {

constexpr int64 GB = int64(1) << 30;

// A launch as the runner makes it: its twelve arguments (a path with a
// blank in quotes, as POV-Ray must get it), then the further options, then
// the user's own words.
std::vector<std::string> Still(std::vector<std::string> further = {})
{
    std::vector<std::string> arguments = { "/usr/bin/povray", "+I\"/home/u/Mes scènes/a.pov\"", "+W320", "+H240", "+Q9",
        "+A0.300000", "-P", "-D", "+B", "+GF.povrayfatal-1-1.txt", "+L\"/home/u/Mes scènes\"", "+FN" };
    arguments.insert(arguments.end(), further.begin(), further.end());
    return arguments;
}

std::vector<std::string> Launch(int32 first, int32 last, std::vector<std::string> further = {})
{
    further.insert(further.begin(), { "+KFI" + std::to_string(first), "+KFF" + std::to_string(last) });
    return Still(further);
}

std::string Runs(const FramePoolPlan& plan)
{
    std::string text;
    for (const FrameRun& run : plan.Runs())
        text += (text.empty() ? "" : " ") + std::to_string(run.first) + "-" + std::to_string(run.last);
    return text;
}

}

TEST(FramePoolPlan, OnlyAnAnimationWithoutDisplayOrFramesOfTheUsersOwnIsSplit)
{
    struct Case {
        std::vector<std::string> arguments;
        bool split;
    };
    for (const Case& given : {
             Case { Launch(1, 16), true },
             Case { Launch(1, 16, { "+WT4", "+UA" }), true },
             Case { Launch(-5, 5), true },
             // A still, and an animation of one frame.
             Case { Still(), false },
             Case { Launch(3, 3), false },
             // POV-Ray's own display, also switched on by the user's words.
             Case { Launch(1, 16, { "+D" }), false },
             Case { Launch(1, 16, { "+DGT" }), false },
             Case { Launch(1, 16, { "+D", "-D" }), true },
             // Frames the user picked, in any case, also inside one word.
             Case { Launch(1, 16, { "+SF3" }), false },
             Case { Launch(1, 16, { "-ef9" }), false },
             Case { Launch(1, 16, { "+W80 +SF3" }), false },
             // An INI file, and an option in INI form, may set anything.
             Case { Launch(1, 16, { "my.ini" }), false },
             Case { Launch(1, 16, { "Subset_Start_Frame=3" }), false },
             Case { Launch(1, 16, { "Frame_Step=2" }), false },
             // Words POV-Ray does not read as options: a quoted path, a
             // comment.
             Case { Launch(1, 16, { "+HI\"/home/u/my includes/a.inc\"" }), true },
             Case { Launch(1, 16, { "+W80 ; +SF3" }), true },
             // +KFF alone is an animation from frame 1, as POV-Ray's loop
             // renders it; and an option POV-Ray refuses is said by one
             // POV-Ray.
             Case { { "/usr/bin/povray", "+Ia.pov", "-D", "+KFF16" }, true },
             Case { Launch(1, 16, { "Frame_Count=3" }), false },
             // Debian's povray.ini turns the display on.
             Case { { "/usr/bin/povray", "+Ia.pov", "+KFI1", "+KFF16" }, false },
         }) {
        std::string words;
        for (size_t i = 12; i < given.arguments.size(); ++i)
            words += given.arguments[i] + " ";
        EXPECT_EQ(FramePoolPlan::CanSplit(given.arguments), given.split) << words;
    }
}

TEST(FramePoolPlan, TheLastOfEachOptionIsTheOneThatCounts)
{
    FramePoolPlan plan(Launch(1, 16, { "+w640", "+H480", "+KFI3", "+KFF9", "+WT2", "+WT6" }), { 15, 16 * GB });
    EXPECT_EQ(plan.FirstFrame(), 3);
    EXPECT_EQ(plan.LastFrame(), 9);
    // Seven frames on six threads: four processes of one thread each.
    EXPECT_EQ(plan.Processes(), 4);
    EXPECT_EQ(plan.ThreadsEach(), 1);
    EXPECT_EQ(uint64(plan.NeedEach()), PovRayNeeds::MemoryBytes(640, 480, 1));
    // +WL (a warning level) and +HI (an include file) are no size, and +KF
    // (the final clock) no frame.
    FramePoolPlan others(Launch(1, 16, { "+WL2", "+HIa.inc", "+KF2.5" }), { 4, 16 * GB });
    EXPECT_EQ(uint64(others.NeedEach()), PovRayNeeds::MemoryBytes(320, 240, others.ThreadsEach()));
    EXPECT_EQ(others.LastFrame(), 16);
}

TEST(FramePoolPlan, TheCoresGoToAsManyProcessesAsGiveEvenRuns)
{
    struct Case {
        int32 first;
        int32 last;
        std::vector<std::string> further;
        int32 cores;
        int32 processes;
        int32 threads;
        std::string runs;
    };
    for (const Case& given : {
             // This computer: 15 cores. Sixteen frames one a process, an
             // eighth more processes than cores; the threads add up to the
             // cores or to less than one more each.
             Case { 1, 16, {}, 15, 16, 1,
                 "1-1 2-2 3-3 4-4 5-5 6-6 7-7 8-8 9-9 10-10 11-11 12-12 13-13 14-14 15-15 16-16" },
             Case { 1, 16, {}, 8, 8, 1, "1-2 3-4 5-6 7-8 9-10 11-12 13-14 15-16" },
             Case { 1, 12, {}, 8, 6, 2, "1-2 3-4 5-6 7-8 9-10 11-12" },
             Case { 1, 30, {}, 15, 15, 1, "1-2 3-4 5-6 7-8 9-10 11-12 13-14 15-16 17-18 19-20 21-22 23-24 25-26 27-28 29-30" },
             Case { 1, 4, {}, 15, 4, 4, "1-1 2-2 3-3 4-4" },
             Case { 1, 17, {}, 15, 9, 2, "1-2 3-4 5-6 7-8 9-10 11-12 13-14 15-16 17-17" },
             // Two cores, as on the CI machine.
             Case { 1, 16, {}, 2, 2, 1, "1-8 9-16" },
             // A long animation in short runs, as many for each process.
             Case { 1, 40, {}, 2, 2, 1, "1-7 8-14 15-21 22-28 29-34 35-40" },
             // The Threads choice is the most threads of the whole render.
             Case { 1, 16, { "+WT1" }, 15, 1, 1, "1-16" },
             Case { 1, 16, { "+WT4" }, 15, 4, 1, "1-4 5-8 9-12 13-16" },
             Case { 1, 9, { "+WT8" }, 15, 5, 1, "1-2 3-4 5-6 7-8 9-9" },
             Case { 1, 16, { "+WT8" }, 2, 2, 4, "1-8 9-16" },
             Case { 1, 16, {}, 1, 1, 1, "1-16" },
             Case { 0, 1, {}, 15, 2, 8, "0-0 1-1" },
         }) {
        FramePoolPlan plan(Launch(given.first, given.last, given.further), { given.cores, 16 * GB });
        std::string what = std::to_string(given.first) + " to " + std::to_string(given.last) + " on "
            + std::to_string(given.cores) + " cores";
        EXPECT_EQ(plan.Processes(), given.processes) << what;
        EXPECT_EQ(plan.ThreadsEach(), given.threads) << what;
        EXPECT_EQ(Runs(plan), given.runs) << what;
        EXPECT_EQ(plan.OneRun(), plan.Runs().size() == 1) << what;
    }
}

TEST(FramePoolPlan, NoMoreProcessesRunThanTheMemoryHolds)
{
    std::vector<std::string> arguments = Launch(1, 16);
    // A need larger than the machine's memory: one process, which renders
    // every frame in one run.
    FramePoolPlan huge(arguments, { 15, 4 * GB }, 5 * GB);
    EXPECT_EQ(huge.Processes(), 1);
    EXPECT_EQ(huge.ThreadsEach(), 15);
    EXPECT_TRUE(huge.OneRun());
    // Room for three: the pool takes no more than seven eighths of it.
    FramePoolPlan three(arguments, { 15, 4 * GB }, GB + GB / 8);
    EXPECT_EQ(three.Processes(), 3);
    EXPECT_EQ(three.ThreadsEach(), 5);
    EXPECT_EQ(Runs(three), "1-6 7-11 12-16");
    // POV-Ray's own need at a size the memory holds only a few of.
    std::vector<std::string> large = Launch(1, 16, { "+W20000", "+H20000" });
    int64 each = static_cast<int64>(PovRayNeeds::MemoryBytes(20000, 20000, 5));
    FramePoolPlan measured(large, { 15, each * 4 }, 0);
    EXPECT_EQ(measured.Processes(), 3);
    EXPECT_EQ(measured.NeedEach(), each);
    // Memory unknown: the cores alone decide.
    EXPECT_EQ(FramePoolPlan(arguments, { 15, 0 }).Processes(), 16);
}
