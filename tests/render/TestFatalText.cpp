// POV-Ray's fatal-error text as the user is shown it, without the banners
// POV-Ray heads every frame's part with.
#include "povray/PovRayFatalText.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

using testing_support::TemporaryFolder;

namespace {

// What POV-Ray 3.7 writes before each frame's part after a run's first.
const std::string Banner = "\n"
                           "==============================================================================\n"
                           "=                       Appending to stream output file                      =\n"
                           "==============================================================================\n"
                           "\n";

// The error of a run's third frame, as POV-Ray leaves it.
const std::string Error = "File: failing.pov  Line: 5\n"
                          "File Context (5 lines):\n"
                          "#if (frame_number = 7)\n"
                          "  #error \"Frame seven is broken.\"\n"
                          "Parse Error: Parse halted by #error directive: Frame seven is broken.\n";

std::string Repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

}

TEST(FatalText, TheBannersOfAppendingGoAndTheErrorStays)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    for (const Case& given : {
             Case { Banner + Error, Error },
             Case { Repeated(Banner, 6) + Error, Error },
             Case { Error, Error },
             Case { Banner, "" },
             Case { "", "" },
             // A box of other words is POV-Ray's text, as is a line that
             // only names the banner's words.
             Case { "=====\n= Something else =\n=====\n" + Error, "=====\n= Something else =\n=====\n" + Error },
             Case { "Appending to stream output file\n", "Appending to stream output file\n" },
         })
        EXPECT_EQ(PovRayFatalText::WithoutAppendBanners(given.text), given.expected) << given.text;
}

TEST(FatalText, ReadFromTheFileTheErrorOfALateFrameIsShownWhole)
{
    TemporaryFolder folder;
    // Forty frames of banners are some ten kilobytes, more than is shown.
    std::string file = folder / ".povrayfatal-1-1.txt";
    testing_support::WriteFile(file, Repeated(Banner, 40) + Error);
    EXPECT_EQ(PovRayFatalText::Read(file), Error);

    // As the runner reads it: up to a zero byte, up to a byte 0xFF, and at
    // most 2047 bytes.
    testing_support::WriteFile(file, Banner + "before" + std::string(1, '\0') + "after");
    EXPECT_EQ(PovRayFatalText::Read(file), "before");
    testing_support::WriteFile(file, "before\xFF" "after");
    EXPECT_EQ(PovRayFatalText::Read(file), "before\xFF");
    testing_support::WriteFile(file, std::string(5000, 'x'));
    EXPECT_EQ(PovRayFatalText::Read(file), std::string(PovRayFatalText::MostBytes, 'x'));
    EXPECT_EQ(PovRayFatalText::Read(folder / "missing.txt"), "");
}
