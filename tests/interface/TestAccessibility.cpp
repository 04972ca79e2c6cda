// What assistive technology learns of a window's views through Qt's
// accessibility interface: a name and a role for every control and every
// menu item, and labels that say which control they name.
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/Picture.h"
#include "kit/interface/PictureButton.h"
#include "kit/interface/PopUpMenu.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"

#include "InterfaceTesting.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace interface_testing;
using testing_support::Watchdog;

namespace {

// Serves for both what a view should say and what it said, so the two compare field by field.
struct Described {
    QAccessible::Role role;
    QString name;
};

// An object without an interface gives NoRole and no name. No entry of the wanted table has that
// role, so such a view fails the comparison and the test does not crash.
Described Describe(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    if (face == nullptr)
        return { QAccessible::NoRole, QString() };
    return { face->role(), face->text(QAccessible::Name) };
}

// The names of the interfaces that label the one of object.
QStringList LabelsOf(QObject* object)
{
    // One entry for each label found: a control with no label gives an empty list, and one
    // labelled twice gives two names.
    QStringList labels;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    if (face == nullptr)
        return labels;
    // Each relation is a pair of the other interface and how it relates to this one. The filter
    // leaves only those that label it, and the loop needs just the interface.
    for (const auto& [label, relation] : face->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    return labels;
}

}

TEST(Accessibility, EveryViewHasANameAndARoleAndTheLabelsNameTheirControls)
{
    Watchdog watchdog("accessibility");
    auto* window = new RecordingWindow(BRect(100, 100, 400, 300), "accessible");
    auto* box = new BBox(BRect(5, 5, 295, 195), "frame box");
    box->SetLabel("Custom size");
    window->AddChild(box);
    auto* menu = new BPopUpMenu("Image Quality");
    menu->AddItem(new BMenuItem("0  (quick colors, full ambient light)", new BMessage('qual')));
    menu->AddItem(new BMenuItem("9  (compute media)", new BMessage('qual')));
    // The marked item differs from the field's label, so the name expected of the field below,
    // "Image Quality:", cannot have come from the item.
    menu->ItemAt(1)->SetMarked(true);
    auto* field = new BMenuField(BRect(5, 20, 255, 40), "quality control", "Image Quality:", menu, false);
    field->SetDivider(90);
    box->AddChild(field);
    auto* entry = new BTextControl(BRect(5, 45, 105, 65), "width ctrl", "Width:", nullptr, nullptr);
    entry->SetDivider(50);
    box->AddChild(entry);
    auto* text = new BStringView(BRect(5, 70, 200, 90), "about text", "Release 1.0.1");
    box->AddChild(text);
    auto* button = new BButton(BRect(5, 95, 95, 120), "render button", "Render", new BMessage('rend'));
    box->AddChild(button);
    // The pictures draw the same two strings at the same point in opposite orders, so the string
    // drawn last is the one on top: "More..." in the first picture, "Less..." in the second.
    BPicture more;
    BPicture less;
    box->BeginPicture(&more);
    box->DrawString("Less...", BPoint(0, 20));
    box->DrawString("More...", BPoint(0, 20));
    box->EndPicture();
    box->BeginPicture(&less);
    box->DrawString("More...", BPoint(0, 20));
    box->DrawString("Less...", BPoint(0, 20));
    box->EndPicture();
    // The first picture is for the off state, in which the button starts. The name expected is
    // "More...", the last string of that picture; its first string, or the last one of the other
    // picture, would give "Less...".
    auto* picture = new BPictureButton(BRect(100, 95, 140, 120), "more button", &more, &less, new BMessage('more'),
        B_TWO_STATE_BUTTON);
    box->AddChild(picture);
    window->Show();
    window->Sync();

    struct Expected {
        const char* what;
        Described described;
    };
    std::vector<Expected> expected;
    std::vector<Described> found;
    QStringList fieldLabels, entryLabels, items;
    std::vector<QAccessible::Role> itemRoles;
    // Qt's widgets and their accessible interfaces belong to the display's thread. Only copies of
    // roles and names leave it, and they are compared afterwards.
    OnDisplay([&] {
        auto* fieldPeer = PeerOf<kit::qt::MenuFieldPeer>(field->Token());
        auto* entryPeer = PeerOf<kit::qt::TextControlPeer>(entry->Token());
        // The order must be that of the wanted table below, since the two are compared index by
        // index. The menu field and the text control are asked through the inner widget the user
        // works with, the other views through their own.
        QObject* views[] = {
            fieldPeer->Bar(),
            entryPeer->Editor(),
            TheDisplay().FindPeer(text->Token())->Widget(),
            TheDisplay().FindPeer(button->Token())->Widget(),
            TheDisplay().FindPeer(picture->Token())->Widget(),
            TheDisplay().FindPeer(box->Token())->Widget(),
        };
        for (QObject* view : views)
            found.push_back(Describe(view));
        fieldLabels = LabelsOf(fieldPeer->Bar());
        entryLabels = LabelsOf(entryPeer->Editor());
        // The menu's items, as its interface lists them.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(fieldPeer->Menu());
        // Without an interface for the menu the loop does not run, and the empty list fails the
        // comparison with the two item texts.
        for (int i = 0; list && i < list->childCount(); ++i) {
            items << list->child(i)->text(QAccessible::Name);
            itemRoles.push_back(list->child(i)->role());
        }
    });
    const Described wanted[] = {
        { QAccessible::ButtonMenu, "Image Quality:" },
        { QAccessible::EditableText, "Width:" },
        { QAccessible::StaticText, "Release 1.0.1" },
        { QAccessible::Button, "Render" },
        { QAccessible::Button, "More..." },
        { QAccessible::Grouping, "Custom size" },
    };
    // Stops the test on a difference in length, as the loop below uses one index for both arrays.
    ASSERT_EQ(found.size(), std::size(wanted));
    for (size_t i = 0; i < found.size(); ++i) {
        // Puts the wanted name into the report of a failure, which would otherwise show only two
        // roles or strings.
        SCOPED_TRACE(wanted[i].name.toStdString());
        EXPECT_EQ(found[i].role, wanted[i].role);
        EXPECT_EQ(found[i].name, wanted[i].name);
    }
    // Comparing whole lists also rules out a second label, not just a missing one.
    EXPECT_EQ(fieldLabels, QStringList({ "Image Quality:" }));
    EXPECT_EQ(entryLabels, QStringList({ "Width:" }));
    EXPECT_EQ(items, QStringList({ "0  (quick colors, full ambient light)", "9  (compute media)" }));
    // Checks the number of items as well as their roles: two, and the marked one is a plain menu
    // item like the other.
    EXPECT_EQ(itemRoles, std::vector<QAccessible::Role>(2, QAccessible::MenuItem));
    CloseWindow(window);
}
