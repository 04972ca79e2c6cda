#include "kit/qt/MenuFieldPeer.h"

#include "kit/qt/Conversions.h"
#include "kit/qt/MenuFieldBar.h"
#include "kit/qt/ViewAccessibility.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <cmath>

namespace kit::qt {

namespace {

bool SameItems(const std::vector<MenuItemState>& a, const std::vector<MenuItemState>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].token != b[i].token || a[i].label != b[i].label || a[i].marked != b[i].marked
            || a[i].enabled != b[i].enabled || a[i].separator != b[i].separator)
            return false;
    }
    return true;
}

}

MenuFieldPeer::MenuFieldPeer(PeerId id, Messenger window, QWidget* parent)
    : PlainViewPeer(id, std::move(window), parent)
    , m_label(new QLabel(this))
    , m_bar(new MenuFieldBar(this))
    , m_menu(new QMenu(this))
{
    m_bar->setMenu(m_menu);
    // The label names the field for assistive technology too.
    m_label->setBuddy(m_bar);
    // The menu opens on the item it shows, so that the arrow keys go on from
    // there, as the platform's menus do.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        if (QAction* marked = MarkedAction())
            m_menu->setActiveAction(marked);
    });
}

QAction* MenuFieldPeer::MarkedAction() const
{
    for (QAction* action : m_menu->actions()) {
        if (action->isChecked())
            return action;
    }
    return nullptr;
}

void MenuFieldPeer::Apply(const ViewState& state)
{
    PlainViewPeer::Apply(state);
    if (!SameItems(m_shownItems, state.menuItems))
        RebuildMenu(state.menuItems);
    m_label->setText(LiteralLabel(ToQString(state.label)));
    m_label->setAlignment(ToQtAlignment(state.labelAlignment));
    m_bar->setAccessibleName(ToQString(state.label));
    PlaceBar();
}

void MenuFieldPeer::RebuildMenu(const std::vector<MenuItemState>& items)
{
    m_shownItems = items;
    m_menu->clear();
    for (const MenuItemState& item : items) {
        if (item.separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(ToQString(item.label));
        // Only the marked item shows a mark: an unmarked one that could be
        // checked would show an empty box beside it, and a radio menu would
        // read like a list to tick.
        action->setCheckable(item.marked);
        action->setChecked(item.marked);
        action->setEnabled(item.enabled);
        PeerId token = item.token;
        // The window marks the item itself; the menu shows its mark when the
        // window says so.
        connect(action, &QAction::triggered, this, [this, token] { ReportMenuChoice(token); });
    }
}

void MenuFieldPeer::PlaceBar()
{
    const ViewState& state = State();
    int divider = static_cast<int>(std::lround(state.divider));
    int room = std::max(0, width() - divider);
    QString title = ToQString(state.menuTitle);
    // A bar not fixed to the frame is as wide as its label needs, within
    // the field; a label that does not fit is cut, and shown whole as a tip.
    m_bar->setText(title);
    int wanted = m_bar->sizeHint().width();
    int barWidth = state.value != 0 ? room : std::min(room, wanted);
    if (wanted > barWidth) {
        int textRoom = std::max(0, m_bar->fontMetrics().horizontalAdvance(title) - (wanted - barWidth));
        m_bar->setText(m_bar->fontMetrics().elidedText(title, Qt::ElideRight, textRoom));
    }
    m_bar->setToolTip(m_bar->text() == title ? QString() : title);
    m_bar->setAccessibleDescription(title);
    m_bar->setGeometry(divider, 0, barWidth, height());
    m_label->setGeometry(0, 0, std::max(0, divider - 4), height());
}

void MenuFieldPeer::resizeEvent(QResizeEvent* event)
{
    PlainViewPeer::resizeEvent(event);
    PlaceBar();
}

}
