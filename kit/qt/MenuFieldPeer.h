#pragma once

#include "kit/qt/PlainViewPeer.h"

#include <vector>

class QLabel;
class QMenu;
class QPushButton;

class QAction;

namespace kit::qt {

// A label before the divider and, after it, a bar that shows the menu's
// label and pops the menu up.
class MenuFieldPeer : public PlainViewPeer {
public:
    MenuFieldPeer(PeerId id, Messenger window, QWidget* parent);

    void Apply(const ViewState& state) override;
    QPushButton* Bar() const { return m_bar; }
    QMenu* Menu() const { return m_menu; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RebuildMenu(const std::vector<MenuItemState>& items);
    QAction* MarkedAction() const;
    void PlaceBar();

    QLabel* m_label;
    QPushButton* m_bar;
    QMenu* m_menu;
    std::vector<MenuItemState> m_shownItems;
};

}
