// The few words a closed More panel's choices are shown in: each choice
// that differs from an untouched panel, and nothing when none does.
#include "ui/ChoicesInForce.h"

#include <gtest/gtest.h>

#include <functional>

TEST(ChoicesInForce, EachChoiceThatDiffersIsSaidInThePanelsOrderAndNoneIsNothing)
{
    struct Case {
        const char* what;
        std::function<void(MoreChoices&, RenderOnChoices&)> choose;
        std::string words;
    };
    // Most cases set a single choice, so a wrong word points to its cause. Frame 0 counts as
    // chosen, so an unset frame must be told apart from 0. A folder is named by its last part with
    // one slash, whether or not the path ends in one, and line ends within the options become
    // spaces.
    const std::vector<Case> cases = {
        { "untouched", [](MoreChoices&, RenderOnChoices&) {}, "" },
        // Where the panel was left, and a blank text of options, are no
        // choices of what is rendered; nor a partition for another computer.
        { "only the panel's place and blanks",
            [](MoreChoices& m, RenderOnChoices& c) { m.panelShown = true, m.povRayOptions = " \t ", c.partition = "gpu", c.tasks = 4; },
            "" },
        { "an image type", [](MoreChoices& m, RenderOnChoices&) { m.imageType = 2; }, "JPEG" },
        { "alpha", [](MoreChoices& m, RenderOnChoices&) { m.alpha = true; }, "alpha" },
        { "a folder", [](MoreChoices& m, RenderOnChoices&) { m.outputFolder = "/home/me/my renders/"; }, "into my renders/" },
        { "the root", [](MoreChoices& m, RenderOnChoices&) { m.outputFolder = "/"; }, "into /" },
        { "one thread", [](MoreChoices& m, RenderOnChoices&) { m.threads = 1; }, "1 thread" },
        { "threads", [](MoreChoices& m, RenderOnChoices&) { m.threads = 4; }, "4 threads" },
        { "frames", [](MoreChoices& m, RenderOnChoices&) { m.firstFrame = 8, m.lastFrame = 12; }, "frames 8\u201312" },
        { "frame 0 alone", [](MoreChoices& m, RenderOnChoices&) { m.firstFrame = 0, m.lastFrame = 0; }, "frames 0\u20130" },
        { "a first frame", [](MoreChoices& m, RenderOnChoices&) { m.firstFrame = 3; }, "first frame 3" },
        { "a last frame", [](MoreChoices& m, RenderOnChoices&) { m.lastFrame = 5; }, "last frame 5" },
        { "options", [](MoreChoices& m, RenderOnChoices&) { m.povRayOptions = "  +WT1\n+SF3  "; }, "+WT1 +SF3" },
        { "the cluster", [](MoreChoices&, RenderOnChoices& c) { c.where = RenderOn::SlurmCluster; }, "on the cluster" },
        { "everything",
            [](MoreChoices& m, RenderOnChoices& c) {
                // The assignments follow the order of the expected words, which is fixed by
                // ChoicesInForce and not by the order of setting.
                m.imageType = 2, m.alpha = true, m.outputFolder = "/out", m.threads = 2, m.firstFrame = 1, m.lastFrame = 4;
                m.povRayOptions = "+Q5", c.where = RenderOn::SlurmCluster;
            },
            "JPEG, alpha, into out/, 2 threads, frames 1\u20134, +Q5, on the cluster" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Made anew for each case, so that no choice leaks into the next one.
        MoreChoices more;
        RenderOnChoices cluster;
        test.choose(more, cluster);
        // The image type's name is passed in every case, even the untouched one, so the name alone
        // must not bring up a word: the type has to differ.
        EXPECT_EQ(ChoicesInForce(more, cluster, "JPEG"), test.words);
    }
}

TEST(ChoicesInForce, ALongTextOfOptionsIsCutAfterAWholeCharacter)
{
    MoreChoices more;
    more.povRayOptions = std::string(59, 'x') + "\u00e9\u00e9 and more";
    // No image type is chosen here, so the call has to manage with a null name for it.
    std::string words = ChoicesInForce(more, RenderOnChoices(), nullptr);
    EXPECT_EQ(words, std::string(59, 'x') + "\u2026");
}
