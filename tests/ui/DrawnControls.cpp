/*
 * Measures where the words, bars and buttons of a window's controls appear, so that layout tests
 * can compare drawn areas instead of frames. The kit's views are read first, under the window's
 * lock, for the alignment of text lines; the Qt widgets are then measured on the display thread.
 * DrawnPart gives an area in a widget's own coordinates, which DrawnControls clips to what the
 * holders show and CutOff compares unclipped with the holder's room.
 */
#include "DrawnControls.h"

#include "InterfaceTesting.h"

#include "kit/interface/StringView.h"
#include "kit/interface/Window.h"
#include "kit/qt/ButtonPeer.h"
#include "kit/qt/CheckBoxPeer.h"
#include "kit/qt/MenuFieldPeer.h"
#include "kit/qt/PictureButtonPeer.h"
#include "kit/qt/StringViewPeer.h"
#include "kit/qt/TextControlPeer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <map>

namespace ui_testing {

namespace {

using namespace interface_testing;

// Where a label's words are drawn, in the label's parent's coordinates.
QRect LabelText(const QLabel* label)
{
    // An empty rectangle adds nothing to a union, so a field without label words is measured by
    // its bar or entry alone.
    if (label->text().isEmpty())
        return QRect();
    int width = label->fontMetrics().horizontalAdvance(label->text());
    // QRect's right() is its last pixel, hence the + 1 below: a label from x 10, 100 wide, has
    // right() 109, and right-aligned words 40 wide start at 109 - 40 + 1 = 70.
    QRect area = label->geometry();
    if (label->alignment() & Qt::AlignRight)
        area.setLeft(area.right() - width + 1);
    else
        area.setWidth(width);
    return area.intersected(label->geometry());
}

// How each line of text of the window is aligned, by its view's name: the
// display's side of a line does not say.
using Alignments = std::map<std::string, alignment>;

void CollectAlignments(BView* view, Alignments* alignments)
{
    // A std::string must not be made from a null name. Of two lines with the same name, the one
    // visited last counts.
    if (auto* line = dynamic_cast<BStringView*>(view); line && line->Name())
        (*alignments)[line->Name()] = line->Alignment();
    for (int32 i = 0; i < view->CountChildren(); ++i)
        CollectAlignments(view->ChildAt(i), alignments);
}

Alignments AlignmentsOf(BWindow* window)
{
    Alignments alignments;
    // Held for the whole walk over the views and released on return, before the callers turn to
    // the display thread.
    WindowLock lock(window);
    for (int32 i = 0; i < window->CountChildren(); ++i)
        CollectAlignments(window->ChildAt(i), &alignments);
    return alignments;
}

Qt::Alignment ToQt(alignment flag)
{
    switch (flag) {
    case B_ALIGN_RIGHT: return Qt::AlignRight;
    case B_ALIGN_CENTER: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// What of the control is drawn, in its own coordinates; empty for a view
// that draws no control (the back view, a box).
QRect DrawnPart(QWidget* widget, const Alignments& alignments)
{
    if (auto* field = dynamic_cast<kit::qt::MenuFieldPeer*>(widget))
        return LabelText(field->findChild<QLabel*>()) | field->Bar()->geometry();
    if (auto* text = dynamic_cast<kit::qt::TextControlPeer*>(widget))
        return LabelText(text->findChild<QLabel*>()) | text->Editor()->geometry();
    if (auto* box = dynamic_cast<kit::qt::CheckBoxPeer*>(widget))
        return QRect(QPoint(0, 0), box->sizeHint()).intersected(box->rect());
    if (auto* line = dynamic_cast<kit::qt::StringViewPeer*>(widget)) {
        // The peer reads out the words it shows.
        QString words = line->accessibleName();
        if (words.isEmpty())
            return QRect();
        // The view's name joins the two sides: the kit's alignment was stored under it, and the
        // widget carries it as its object name.
        auto found = alignments.find(line->objectName().toStdString());
        alignment flag = found == alignments.end() ? B_ALIGN_LEFT : found->second;
        QRect drawn = line->fontMetrics().boundingRect(line->rect(), static_cast<int>(Qt::AlignVCenter | ToQt(flag)),
            words);
        return drawn.intersected(line->rect());
    }
    if (dynamic_cast<kit::qt::ButtonPeer*>(widget) || dynamic_cast<kit::qt::PictureButtonPeer*>(widget))
        return widget->rect();
    return QRect();
}

// The part of area (in widget's coordinates) that its holders leave in
// sight, in the top-level window's coordinates.
QRect InSight(QWidget* widget, QRect area)
{
    QWidget* top = widget->window();
    QRect shown = QRect(widget->mapTo(top, area.topLeft()), area.size());
    // Each holder clips in turn, as a widget nested in several boxes can be cut by any of them;
    // once nothing is left, the area stays empty.
    for (QWidget* holder = widget->parentWidget(); holder && holder != top; holder = holder->parentWidget())
        shown &= QRect(holder->mapTo(top, QPoint(0, 0)), holder->size());
    return shown & top->rect();
}

}

std::vector<DrawnControl> DrawnControls(BWindow* window)
{
    std::vector<DrawnControl> controls;
    Alignments alignments = AlignmentsOf(window);
    OnDisplay([&] {
        QWidget* top = TheDisplay().FindPeer(window->Token())->Widget();
        for (QWidget* widget : top->findChildren<QWidget*>()) {
            // Qt's own labels and editors inside a field are skipped here, since DrawnPart counts
            // them with their field. isVisibleTo asks whether the widget would show along with the
            // window, so the window itself need not be on screen.
            if (!dynamic_cast<kit::qt::Peer*>(widget) || !widget->isVisibleTo(top))
                continue;
            QRect drawn = DrawnPart(widget, alignments);
            if (drawn.isEmpty())
                continue;
            QRect shown = InSight(widget, drawn);
            if (!shown.isEmpty())
                controls.push_back({ widget->objectName().toStdString(), shown });
        }
    });
    return controls;
}

std::vector<std::string> Overlapping(const std::vector<DrawnControl>& controls)
{
    std::vector<std::string> pairs;
    for (size_t one = 0; one < controls.size(); ++one) {
        // Starting after one names a pair once and sets no control against itself. Areas that only
        // touch do not count: x 0 to 9 and x 10 to 19 share no pixel.
        for (size_t other = one + 1; other < controls.size(); ++other) {
            if (controls[one].area.intersects(controls[other].area))
                pairs.push_back(controls[one].name + " / " + controls[other].name);
        }
    }
    return pairs;
}

std::vector<std::string> CutOff(BWindow* window, const char* holder)
{
    std::vector<std::string> cut;
    Alignments alignments = AlignmentsOf(window);
    OnDisplay([&] {
        QWidget* top = TheDisplay().FindPeer(window->Token())->Widget();
        auto* inside = top->findChild<QWidget*>(QString::fromUtf8(holder));
        // A holder that is not found becomes an entry of its own, as an empty list would read as
        // nothing cut off.
        if (inside == nullptr) {
            cut.push_back(std::string("no ") + holder);
            return;
        }
        QRect room(inside->mapTo(top, QPoint(0, 0)), inside->size());
        room &= top->rect();
        for (QWidget* widget : inside->findChildren<QWidget*>()) {
            if (!dynamic_cast<kit::qt::Peer*>(widget) || !widget->isVisibleTo(top))
                continue;
            QRect drawn = DrawnPart(widget, alignments);
            if (drawn.isEmpty())
                continue;
            // Left unclipped, since an area passed through InSight would always fit. In a room of
            // y 0 to 99, a control drawn from y 90 and 20 high reaches 109 and is listed.
            QRect placed(widget->mapTo(top, drawn.topLeft()), drawn.size());
            if (!room.contains(placed))
                cut.push_back(widget->objectName().toStdString());
        }
    });
    return cut;
}

}
