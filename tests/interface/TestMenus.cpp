/*
 * Exercises menus first as bare objects and then through a field shown in a window. The first
 * three tests show nothing: they change a menu and read marks, order and lookups straight back
 * from it. The last test puts a field in a shown window, triggers an entry of its Qt menu on the
 * display thread, and follows the choice to the window's recorded messages, the marks of the items
 * and the text on the bar. It takes the window's lock to read the items and calls Sync before it
 * reads the widgets.
 */
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PopUpMenu.h"

#include "InterfaceTesting.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>

using namespace interface_testing;
using testing_support::Watchdog;

namespace {

BMenuItem* Item(const char* label, int32 value)
{
    auto* message = new BMessage('item');
    message->AddInt32("value", value);
    return new BMenuItem(label, message);
}

}

TEST(Menus, RadioModeKeepsOneMarkAndTheFieldShowsIt)
{
    // This menu is on the heap because it is handed to the field; the menus of the next two tests
    // belong to no field and live on the stack.
    auto* menu = new BPopUpMenu("Image Quality");
    BMenuField field(BRect(5, 55, 255, 75), "quality control", "Image Quality:", menu, false);
    menu->AddItem(Item("8", 8));
    menu->AddItem(Item("9  (compute media)", 9));
    menu->AddItem(Item("10", 10));
    // With nothing marked, the shown label falls back to the menu's own name.
    EXPECT_STREQ(menu->ShownLabel(), "Image Quality");
    EXPECT_EQ(menu->FindMarked(), nullptr);

    menu->ItemAt(1)->SetMarked(true);
    EXPECT_STREQ(menu->ShownLabel(), "9  (compute media)");
    // Marking item 2 must clear item 1 without any call on item 1.
    menu->ItemAt(2)->SetMarked(true);
    EXPECT_FALSE(menu->ItemAt(1)->IsMarked());
    EXPECT_TRUE(menu->ItemAt(2)->IsMarked());
    EXPECT_STREQ(menu->ShownLabel(), "10");
    // Taking the only mark away is allowed, so the menu can return to having none.
    menu->ItemAt(2)->SetMarked(false);
    EXPECT_STREQ(menu->ShownLabel(), "Image Quality");

    // An item added already marked takes the mark over.
    BMenuItem* marked = Item("11", 11);
    // Outside a menu this item has no neighbours to clear, so for a moment both it and item 0
    // carry a mark. AddItem has to settle which one stays.
    marked->SetMarked(true);
    menu->ItemAt(0)->SetMarked(true);
    menu->AddItem(marked);
    EXPECT_FALSE(menu->ItemAt(0)->IsMarked());
    EXPECT_EQ(menu->FindMarked(), marked);
}

TEST(Menus, InsertingAtTheFrontAndBeforeTheLastTwo)
{
    BPopUpMenu menu("Choose Image Size");
    menu.AddItem(Item("160x120", 0));
    menu.AddSeparatorItem();
    menu.AddSeparatorItem();
    menu.AddItem(new BMenuItem("Custom...", new BMessage('cust')));
    ASSERT_EQ(menu.CountItems(), 4);

    // Separators count as items, so the index is 4 - 2 = 2, just before the second separator.
    // After that insertion the next index is 5 - 2 = 3, which keeps the two sizes in the order
    // they were added.
    ASSERT_TRUE(menu.AddItem(Item("640x400", 1), menu.CountItems() - 2));
    ASSERT_TRUE(menu.AddItem(Item("800x700", 2), menu.CountItems() - 2));
    ASSERT_TRUE(menu.AddItem(Item("first", 3), 0));
    BMenuItem* refused = Item("nowhere", 4);
    // Index 99 lies far past the end. The menu returns false and its count stays at 7, as checked
    // below.
    EXPECT_FALSE(menu.AddItem(refused, 99));
    delete refused;  // a refused item stays its maker's

    // Each separator answers with an empty label, not a null one. Putting "first" at 0 moved the
    // others up by one, so the first separator is now at 2.
    const char* expected[] = { "first", "160x120", "", "640x400", "800x700", "", "Custom..." };
    ASSERT_EQ(menu.CountItems(), 7);
    for (int32 i = 0; i < 7; ++i)
        EXPECT_STREQ(menu.ItemAt(i)->Label(), expected[i]) << i;
    EXPECT_TRUE(menu.ItemAt(2)->IsSeparator());
}

TEST(Menus, FindItemFindsTheFirstExactLabel)
{
    BPopUpMenu menu("Choose File to Render");
    BMenuItem* first = Item("glass.pov", 1);
    BMenuItem* second = Item("glass.pov", 2);
    // The longer name stands first, so a lookup that matched only the beginning of a label would
    // return this item.
    menu.AddItem(Item("glass.pov2", 0));
    menu.AddItem(first);
    menu.AddItem(second);
    menu.AddSeparatorItem();
    EXPECT_EQ(menu.FindItem("glass.pov"), first);
    EXPECT_EQ(menu.FindItem("glass"), nullptr);
    EXPECT_EQ(menu.FindItem("Glass.pov"), nullptr);
    EXPECT_EQ(menu.FindItem(""), nullptr);  // separators have no label to find
    // IndexOf tells the two equal labels apart by the item itself, which FindItem cannot do.
    EXPECT_EQ(menu.IndexOf(second), 2);
}

TEST(Menus, ChoosingAnItemOnTheDisplayMarksItAndSendsACopyToTheWindow)
{
    Watchdog watchdog("ChoosingAnItem");
    auto* window = new RecordingWindow(BRect(100, 100, 400, 200), "menus");
    auto* menu = new BPopUpMenu("Anti-Aliasing");
    auto* field = new BMenuField(BRect(5, 5, 255, 25), "antialias control", "Anti-Aliasing:", menu, false);
    // Both items send the same code, so only the float tells the receiver which one was picked.
    auto* off = new BMessage('anti');
    off->AddFloat("antialias", 0.0f);
    auto* on = new BMessage('anti');
    on->AddFloat("antialias", 0.3f);
    menu->AddItem(new BMenuItem("Off", off));
    menu->AddItem(new BMenuItem("On", on));
    menu->ItemAt(1)->SetMarked(true);
    field->SetDivider(90);
    window->AddChild(field);
    window->Show();
    window->Sync();

    QString barText;
    // The text is read right after this call, so OnDisplay must not return before the lambda has
    // run on the display thread.
    OnDisplay([&] { barText = PeerOf<kit::qt::MenuFieldPeer>(field->Token())->Bar()->text(); });
    EXPECT_EQ(barText, "On");

    // The user picks "Off" from the menu the field pops up.
    OnDisplay([&] { PeerOf<kit::qt::MenuFieldPeer>(field->Token())->Menu()->actions().at(0)->trigger(); });
    // Asserted, because received[0] below needs at least one message.
    ASSERT_TRUE(window->WaitFor(1));
    std::vector<Received> received = window->Messages();
    EXPECT_EQ(received[0].what, static_cast<uint32>('anti'));
    EXPECT_EQ(received[0].message.FindFloat("antialias"), 0.0f);
    EXPECT_EQ(received[0].thread, window->Thread());
    {
        // The items are shared with the window's thread, so they are read under its lock.
        WindowLock lock(window);
        EXPECT_TRUE(menu->ItemAt(0)->IsMarked());
        EXPECT_FALSE(menu->ItemAt(1)->IsMarked());
        // The item's own message is untouched by what the window received.
        EXPECT_EQ(menu->ItemAt(0)->Message()->FindFloat("antialias"), 0.0f);
    }
    // The choice changed the marks on the kit's side; the widgets are compared only after this
    // Sync.
    window->Sync();
    OnDisplay([&] {
        auto* peer = PeerOf<kit::qt::MenuFieldPeer>(field->Token());
        barText = peer->Bar()->text();
        // The mark shows beside the marked item only: the other has no box
        // to tick.
        EXPECT_TRUE(peer->Menu()->actions().at(0)->isChecked());
        EXPECT_FALSE(peer->Menu()->actions().at(1)->isChecked());
        EXPECT_FALSE(peer->Menu()->actions().at(1)->isCheckable());
    });
    EXPECT_EQ(barText, "Off");
    CloseWindow(window);
}
