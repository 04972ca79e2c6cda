#pragma once

#include "kit/interface/View.h"

#include <string>

class BMenu;
class BMenuItem;

// A label and a menu that pops up from a bar beside it; the bar shows what
// the menu says to show (the marked item, or its title). The field owns its
// menu.
class BMenuField : public BView {
public:
    BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BMenuField() override;

    BMenu* Menu() const;
    void SetLabel(const char* label);
    const char* Label() const;
    // The label takes the first divider pixels; the menu bar starts there.
    void SetDivider(float divider);
    float Divider() const;
    void SetAlignment(alignment label);
    alignment Alignment() const;
    bool IsFixedSize() const;

    // Kit use.
    void MenuChanged();

protected:
    kit::ViewState State() const override;
    void UserAction(BMessage* message) override;

private:
    BMenu* m_menu;
    std::string m_label;
    bool m_hasLabel;
    float m_divider;
    alignment m_labelAlignment = B_ALIGN_LEFT;
    bool m_fixedSize;
};
