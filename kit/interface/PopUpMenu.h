#pragma once

#include "kit/interface/Menu.h"

// A menu that pops up from a menu field, in radio mode and showing its
// marked item's label in the field unless told otherwise.
class BPopUpMenu : public BMenu {
public:
    explicit BPopUpMenu(const char* title, bool radioMode = true, bool labelFromMarked = true,
        menu_layout layout = B_ITEMS_IN_COLUMN);
    ~BPopUpMenu() override;
};
