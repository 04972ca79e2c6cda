// Fatal-error files no POV-Ray writes on a good day: a megabyte of text,
// the bytes of a picture, a byte 0xFF early on. A stand-in POV-Ray leaves
// each one as the run's fatal-error file and fails; the alert shows what of
// it the runner reads, cut to the alert's area, and the program goes on.
#include "UiTesting.h"

#include "kit/interface/Button.h"

#include "CapturedOutput.h"
#include "ScopedVariable.h"
#include "StandIn.h"

#include <QString>

using namespace ui_testing;
using testing_support::Captured;
using testing_support::ScopedVariable;
using testing_support::StandIn;

namespace {

const std::string LeadIn = "POV-Ray returned an error with the following message :\n\n";

// What the display shows for bytes that are not all UTF-8.
std::string AsShown(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

std::string MegabyteOfLines()
{
    std::string text;
    for (int line = 1; text.size() < 1024 * 1024; ++line)
        text += "Parse Error: line " + std::to_string(line) + " of a report that never ends\n";
    return text.substr(0, 1024 * 1024);
}

class FatalErrorFiles : public MainWindowTest {
protected:
    void SetUp() override { Start(); }

    StandIn povray { "povray" };
};

}

TEST_F(FatalErrorFiles, TheAlertShowsWhatTheRunnerReadsOfThemCutToItsArea)
{
    const std::string megabyte = MegabyteOfLines();
    const std::string picture
        = testing_support::ReadFile(std::string(SCENECASTER_SOURCE_DIR) + "/resources/icons/scenecaster-16.png");
    ASSERT_EQ(picture.substr(0, 9), std::string("\x89PNG\r\n\x1a\n\0", 9));
    const std::string early = std::string("Parse Erro\xFF", 11) + "r: the rest is never read\n";
    struct Case {
        const char* what;
        std::string contents;
        std::string shown;  // the alert's text as bytes, before the display decodes it
    };
    const std::vector<Case> cases = {
        // The runner reads 2047 bytes; the alert has room for 1991 of them.
        { "a megabyte of text", megabyte, LeadIn + megabyte.substr(0, 1991) },
        // Up to the first zero byte, the eighth.
        { "a picture's bytes", picture, LeadIn + picture.substr(0, 8) },
        // Up to and with the byte 0xFF, the eleventh.
        { "a byte 0xFF at byte 10", early, LeadIn + early.substr(0, 11) },
    };
    testing_support::TemporaryFolder files;
    int round = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::string contents = files / std::to_string(++round);
        testing_support::WriteFile(contents, test.contents);
        ScopedVariable status("RECORDER_STATUS", "1");
        ScopedVariable file("RECORDER_FILE", "+GF");
        ScopedVariable from("RECORDER_FILE_FROM", contents);
        Open({ Scene("round" + std::to_string(round) + "/scene.pov") });
        BButton* render = Button("render button");
        Captured([&] { ClickForAnAlert(render); });
        std::optional<std::string> shown = AlertText();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(*shown, AsShown(test.shown));
        AnswerAlert("Ok");
        ASSERT_TRUE(Eventually([&] { return LabelOf(render) == "Render"; }));
        EXPECT_TRUE(Eventually([] { return !AnyAlertShown(); }));
    }

    // The window still works: the next render goes out and comes back.
    ScopedVariable status("RECORDER_STATUS", "0");
    povray.ForgetRecord();
    Captured([&] { RenderToTheEnd(); });
    EXPECT_FALSE(povray.Record().empty());
}
