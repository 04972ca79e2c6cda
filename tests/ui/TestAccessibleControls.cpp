// The program's windows as assistive technology reads them: every control
// and every menu item with a name and a role, and each menu field named by
// its label.
#include "UiTesting.h"

#include "kit/interface/MenuField.h"
#include "ui/RDImgSizeWin.h"

#include "CapturedOutput.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QMenu>

#include <set>

using namespace ui_testing;
using testing_support::Captured;

namespace {

// One control as its interface describes it.
struct Control {
    // Holds the name of the parent widget for a control that has an interface, since the button or
    // entry is an inner widget of the named control. Without an interface it is the widget's own
    // name.
    std::string object;
    QAccessible::Role role;
    std::string name;
    std::vector<std::string> labels;  // the names of what labels it
};

// Lists the visible buttons and line entries of a window, buttons first. The widgets are read
// inside OnDisplay, which fills the list by reference and so has to be finished before the list is
// returned.
std::vector<Control> ControlsOf(BWindow* window)
{
    std::vector<Control> controls;
    // Syncing first lets the display catch up with the window before its widgets are looked up.
    window->Sync();
    OnDisplay([&] {
        QWidget* top = TheDisplay().FindPeer(window->Token())->Widget();
        std::vector<QWidget*> widgets;
        for (QAbstractButton* button : top->findChildren<QAbstractButton*>())
            widgets.push_back(button);
        for (QLineEdit* entry : top->findChildren<QLineEdit*>())
            widgets.push_back(entry);
        for (QWidget* widget : widgets) {
            // The question is asked relative to the top widget, so a control hidden inside the
            // window is left out even if the window itself is not on screen.
            if (!widget->isVisibleTo(top))
                continue;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
            // A widget without an interface is still listed, with no role and an empty name, so
            // that the checks fail on it instead of passing it over.
            if (face == nullptr) {
                controls.push_back({ widget->objectName().toStdString(), QAccessible::NoRole, "", {} });
                continue;
            }
            Control control { widget->parentWidget()->objectName().toStdString(), face->role(),
                face->text(QAccessible::Name).toStdString(), {} };
            // Asking for the Label relation yields the interfaces that label this one. A control
            // that merely carries the right text itself gets an empty list here.
            for (const auto& [label, relation] : face->relations(QAccessible::Label))
                control.labels.push_back(label->text(QAccessible::Name).toStdString());
            controls.push_back(control);
        }
    });
    return controls;
}

class AccessibleControls : public MainWindowTest { };

}

TEST_F(AccessibleControls, EveryControlAndMenuItemOfTheMainWindowHasANameAndARole)
{
    std::string glass = Scene("scenes/glass.pov");
    Captured([&] {
        Start();
        Open({ glass });
    });
    std::vector<Control> controls = ControlsOf(Window());
    std::map<std::string, Control> byName;
    // A later control with the same name replaces the earlier one in the map, so two controls
    // sharing a name show up only in the count of controls further down.
    for (const Control& control : controls) {
        EXPECT_FALSE(control.name.empty()) << control.object;
        byName[control.name] = control;
    }
    // The five fields open menus and are named by their labels; the three
    // buttons (Render, Edit and More... in the box's corner) are named by
    // what they say.
    const std::pair<const char*, const char*> fields[] = {
        { "POV-Ray File:", "file text control" },
        { "Image Size:", "size control" },
        { "Image Quality:", "quality control" },
        { "Anti-Aliasing:", "antialias control" },
        { "Display:", "display control" },
    };
    for (const auto& [label, field] : fields) {
        SCOPED_TRACE(label);
        // The lookups below use operator[], which would add an empty control for a missing name,
        // so presence is asserted first.
        ASSERT_EQ(byName.count(label), 1u);
        EXPECT_EQ(byName[label].role, QAccessible::ButtonMenu);
        EXPECT_EQ(byName[label].object, field);
        EXPECT_EQ(byName[label].labels, std::vector<std::string>({ label }));
    }
    for (const char* button : { "Render", "Edit", "More..." }) {
        ASSERT_EQ(byName.count(button), 1u) << button;
        EXPECT_EQ(byName[button].role, QAccessible::Button);
    }
    // Five fields and three buttons make eight. As all eight names were found above, this also
    // rules out an unlisted control and two controls with one name.
    EXPECT_EQ(controls.size(), 8u);

    // Each menu's items by their labels, separators as separators.
    for (const auto& [label, field] : fields) {
        SCOPED_TRACE(field);
        // The labels come from the kit's menu and are compared with what the interface of the
        // display's menu says, so the two sides have to agree in text, number and order.
        std::vector<std::string> expected = Labels(Window(), Menu(field));
        std::vector<std::string> read;
        OnDisplay([&] {
            QMenu* menu = PeerOf<kit::qt::MenuFieldPeer>(Field(field)->Token())->Menu();
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
            // A failed assertion leaves only the lambda. The test then goes on to the comparison
            // with whatever was read so far, which is nothing at this point.
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->role(), QAccessible::PopupMenu);
            for (int i = 0; i < list->childCount(); ++i) {
                QAccessibleInterface* item = list->child(i);
                if (item->role() == QAccessible::Separator) {
                    // A separator has no label to compare, so it is written as the dash that
                    // Labels gives for one.
                    read.push_back("-");
                    continue;
                }
                EXPECT_EQ(item->role(), QAccessible::MenuItem);
                read.push_back(item->text(QAccessible::Name).toStdString());
            }
        });
        EXPECT_EQ(read, expected);
    }
}

TEST_F(AccessibleControls, TheCustomSizeDialogsEntriesAreNamedByTheirLabels)
{
    Captured([&] { Start(); });
    Choose(Field("size control"), "Custom...");
    RDImgSizeWin* dialog = nullptr;
    // The dialog is a window of its own, so it is searched for among the application's windows.
    // The cast gives null for the other kinds, and the loop stops at the first match.
    for (int32 i = 0; i < App().CountWindows() && dialog == nullptr; ++i)
        dialog = dynamic_cast<RDImgSizeWin*>(App().WindowAt(i));
    ASSERT_NE(dialog, nullptr);
    std::vector<Control> controls = ControlsOf(dialog);
    // A set makes the comparison independent of the order in which the controls were found.
    std::set<std::pair<std::string, QAccessible::Role>> found;
    for (const Control& control : controls) {
        found.insert({ control.name, control.role });
        // Only the entries need a label beside them; the buttons are named by their own text.
        if (control.role == QAccessible::EditableText) {
            EXPECT_EQ(control.labels, std::vector<std::string>({ control.name }));
        }
    }
    EXPECT_EQ(found, (std::set<std::pair<std::string, QAccessible::Role>> { { "Width:", QAccessible::EditableText },
                         { "Height:", QAccessible::EditableText }, { "Set", QAccessible::Button },
                         { "Cancel", QAccessible::Button } }));
    PressEscape(dialog);
}
