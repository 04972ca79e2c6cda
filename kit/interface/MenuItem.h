#pragma once

#include "kit/app/Invoker.h"
#include "kit/support/SupportDefs.h"

#include <string>

class BMenu;

// One choice in a menu. An item owns its message; with no target of its
// own it reports to the window its menu is in.
class BMenuItem : public BInvoker {
public:
    BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
    ~BMenuItem() override;

    void SetLabel(const char* label);
    const char* Label() const;
    // In a menu in radio mode, marking an item unmarks the others.
    void SetMarked(bool marked);
    bool IsMarked() const;
    void SetEnabled(bool enabled);
    bool IsEnabled() const;
    BMenu* Menu() const;

    status_t Invoke(BMessage* message = nullptr) override;

    // Kit use.
    virtual bool IsSeparator() const { return false; }
    int32 Token() const { return m_token; }

private:
    friend class BMenu;

    std::string m_label;
    bool m_marked = false;
    bool m_enabled = true;
    char m_shortcut;
    uint32 m_modifiers;
    BMenu* m_menu = nullptr;
    int32 m_token;
};

// A line between groups of items.
class BSeparatorItem : public BMenuItem {
public:
    BSeparatorItem();
    ~BSeparatorItem() override;
    bool IsSeparator() const override { return true; }
};
