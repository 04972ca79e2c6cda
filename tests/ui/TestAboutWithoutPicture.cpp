// The about window of a program whose resources hold no picture: this test
// program registers none.
#include "kit/interface/Button.h"
#include "kit/interface/StringView.h"
#include "kit/translation/TranslationUtils.h"
#include "ui/RDAboutWin.h"

#include "AboutTesting.h"
#include "InterfaceTesting.h"
#include "StandIn.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

using namespace about_testing;
using interface_testing::OnDisplay;
using interface_testing::WindowLock;

// A plain TEST rather than AboutFixture, whose constructor registers the application's resources
// and would spoil the case.
TEST(AboutWindowWithoutItsPicture, StillOpensAtItsSizeWithTheReleaseLineAndBothButtons)
{
    // WaitUntil has no limit of its own, so this ends a hang after the default 30 seconds.
    testing_support::Watchdog watchdog("without the picture");
    ASSERT_EQ(BTranslationUtils::GetBitmap('JPEG', "RDAbout.jpg"), nullptr);
    auto* about = new RDAboutWin;
    about->MoveTo(80, 130);
    about->Show();
    // Waits before taking the lock below, since ShownOnScreen locks the window itself.
    testing_support::WaitUntil([&] { return ShownOnScreen(about); });
    {
        WindowLock lock(about);
        // Edges are inclusive: 379 - 80 + 1 = 300 wide and 313 - 130 + 1 = 184 high, the size the
        // grab must have.
        EXPECT_EQ(about->Frame(), BRect(80, 130, 379, 313));
        auto* text = dynamic_cast<BStringView*>(about->FindView("about text"));
        ASSERT_NE(text, nullptr);
        // Searching backwards from position 0 matches only at the start of the text.
        EXPECT_EQ(std::string(text->Text()).rfind("Release 1.0.1", 0), 0u);
        EXPECT_NE(dynamic_cast<BButton*>(about->FindView("close button")), nullptr);
        EXPECT_NE(dynamic_cast<BButton*>(about->FindView("home button")), nullptr);
    }
    QImage shot;
    OnDisplay([&] { shot = WidgetOf(about)->grab().toImage(); });
    ASSERT_EQ(shot.size(), QSize(300, 184));
    // No dark band: the views' own background shows instead.
    EXPECT_GT(qGray(shot.pixel(5, 5)), 200);
    interface_testing::CloseWindow(about);
}
