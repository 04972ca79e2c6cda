// The render options the user chose last: kept in the settings file when the
// program ends, marked in their menus at the next start and on POV-Ray's
// command line at its first render, and a first start's where the file holds
// none or damaged ones.
#include "UiTesting.h"

#include "base/Messages.h"
#include "kit/app/Message.h"
#include "kit/interface/Button.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuField.h"

#include "CapturedOutput.h"
#include "StandIn.h"

#include <cstring>

using namespace ui_testing;
using settings_testing::Bytes;
using settings_testing::FloatBytes;
using settings_testing::Int32Bytes;
using settings_testing::SizeBytes;
using testing_support::Captured;

namespace {

// What the four menus show, file to display.
struct Shown {
    std::string size;
    std::string quality;
    std::string antiAlias;
    std::string display;

    // Compares all four labels in order, so that one EXPECT_EQ covers the whole panel.
    bool operator==(const Shown&) const = default;
};

// Found by GoogleTest when a comparison fails; with it the message shows the four labels instead
// of raw bytes.
std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << "{ " << shown.size << ", " << shown.quality << ", " << shown.antiAlias << ", " << shown.display
               << " }";
}

// The size menu shows its prompt here and no size, though a render still gets one: 16 by 16, as
// the first test finds. The labels are compared letter for letter, so the two spaces after the 9
// count.
const Shown FirstStart { "Choose Image Size", "9  (compute media)", "On", "Off" };

class RememberedChoices : public MainWindowTest {
protected:
    Shown ShownChoices()
    {
        Shown shown;
        // Runs parallel to the list of field names below: entry i here receives the label of field
        // i there, so the two must keep the same order.
        std::string* labels[] = { &shown.size, &shown.quality, &shown.antiAlias, &shown.display };
        const char* fields[] = { "size control", "quality control", "antialias control", "display control" };
        for (int i = 0; i < 4; ++i) {
            BMenuField* field = Field(fields[i]);
            WindowLock lock(Window());
            *labels[i] = field->Menu()->ShownLabel();
        }
        return shown;
    }

    // The options of POV-Ray's command line at a render of a scene: size,
    // quality, anti-aliasing and display.
    std::vector<std::string> RenderedOptions()
    {
        Captured([&] {
            Open({ Scene("scenes/glass.pov") });
            RenderToTheEnd();
        });
        std::vector<std::string> record = povray.Record();
        // The highest place read below is 8, so nine entries are needed. A shorter record gives an
        // empty list, which equals none of the expected ones: the test then fails on the
        // comparison instead of reading past the end.
        if (record.size() < 9)
            return {};
        // Places 3 and 4 are the width and height, 5 the quality, 6 the anti-aliasing and 8 the
        // display. Place 7 is left out because these tests do not look at it.
        return { record[3], record[4], record[5], record[6], record[8] };
    }

    void Restart()
    {
        // The order matters: the window is closed as a user would close it, the old program is
        // then destroyed, and only after that does a new one start and read what was kept.
        Captured([&] { program->CloseWindow(); });
        program.reset();
        Captured([&] { Start(); });
    }

    testing_support::StandIn povray { "povray" };
};

}

TEST_F(RememberedChoices, AFirstStartShowsAndRendersTheDefaults)
{
    Captured([&] { Start(); });
    EXPECT_EQ(ShownChoices(), FirstStart);
    EXPECT_EQ(RenderedOptions(), std::vector<std::string>({ "+W16", "+H16", "+Q9", "+A0.300000", "-D" }));
}

TEST_F(RememberedChoices, AfterARestartTheLastChoicesAreMarkedAndReachPovRay)
{
    struct Case {
        const char* what;
        // Makes the choices in the running program; the case then restarts it and looks at what
        // came back.
        std::function<void()> choose;
        Shown shown;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        { "a preset and the other ends of the menus",
            [this] {
                Choose(Field("size control"), "1280x1024");
                Choose(Field("quality control"), "0  (quick colors, full ambient light)");
                Choose(Field("antialias control"), "Off");
                Choose(Field("display control"), "On");
            },
            { "1280x1024", "0  (quick colors, full ambient light)", "Off", "On" },
            { "+W1280", "+H1024", "+Q0", "-A", "+D" } },
        { "a custom size, and back to the first start's marks",
            [this] {
                // 9 is already marked at a first start, so 11 is chosen first. Going back to 9 is
                // then a real change, and an earlier choice that stuck would show.
                Choose(Field("quality control"), "11 (compute radiosity and media)");
                Choose(Field("quality control"), "9  (compute media)");
                // A custom size has no menu item to choose, so it is sent to the window as a
                // message.
                BMessage size(ZV_NEW_SIZE);
                size.AddInt32(ZV_FIELD_WIDTH, 320);
                size.AddInt32(ZV_FIELD_HEIGHT, 200);
                Captured([&] {
                    // Posting returns before the window has dealt with the message. Without the
                    // wait the restart could come before the size was taken over.
                    Window()->PostMessage(&size);
                    WaitUntilHandled(Window());
                });
            },
            { "320x200", "9  (compute media)", "On", "Off" }, { "+W320", "+H200", "+Q9", "+A0.300000", "-D" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case begins without a file, or the choices of the case before would already be
        // marked. It has to go before Start, which reads it.
        settings.RemoveSettingsFile();
        Captured([&] { Start(); });
        c.choose();
        Restart();
        EXPECT_EQ(ShownChoices(), c.shown);
        EXPECT_EQ(RenderedOptions(), c.options);
        Captured([&] { program.reset(); });
    }
}

TEST_F(RememberedChoices, DamagedChoicesGiveTheFirstStartsAndSoundOnesStandAlone)
{
    struct Case {
        const char* what;
        // The settings' raw bytes by name, which lets a case write a value of the wrong length.
        // Each case gives a single setting, so the others are absent and fall back to a first
        // start's.
        std::map<std::string, Bytes> given;
        Shown shown;
        std::vector<std::string> options;
    };
    const std::vector<std::string> defaults { "+W16", "+H16", "+Q9", "+A0.300000", "-D" };
    const Case cases[] = {
        { "a quality beyond 11", { { "quality", Int32Bytes(12) } }, FirstStart, defaults },
        { "a threshold no item offers", { { "antialias", FloatBytes(0.5f) } }, FirstStart, defaults },
        { "a display of 7", { { "display", Int32Bytes(7) } }, FirstStart, defaults },
        { "a size POV-Ray does not render", { { "rendersize", SizeBytes(2000000, 10) } }, FirstStart, defaults },
        { "a size of six bytes", { { "rendersize", Bytes { 0x80, 2, 0, 0, 0xE0, 1 } } }, FirstStart, defaults },
        { "the quality alone", { { "quality", Int32Bytes(3) } }, { "Choose Image Size", "3", "On", "Off" },
            { "+W16", "+H16", "+Q3", "+A0.300000", "-D" } },
        // A custom size the five kept sizes have dropped is listed again.
        { "a custom size no longer among the kept ones", { { "rendersize", SizeBytes(333, 222) } },
            { "333x222", "9  (compute media)", "On", "Off" }, { "+W333", "+H222", "+Q9", "+A0.300000", "-D" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GivenSettings(c.given);
        Captured([&] { Start(); });
        EXPECT_EQ(ShownChoices(), c.shown);
        EXPECT_EQ(RenderedOptions(), c.options);
        // The program must be gone before the next turn writes its settings, so that each start
        // meets only its own case's.
        Captured([&] { program.reset(); });
    }
}
