#pragma once

#include "kit/app/Invoker.h"
#include "kit/interface/View.h"

#include <string>

// A view the user operates to send a message: an invoker whose target is its
// window unless another is set.
class BControl : public BView, public BInvoker {
public:
    BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
        uint32 flags);
    ~BControl() override;

    void AttachedToWindow() override;

    virtual void SetLabel(const char* label);
    const char* Label() const;
    virtual void SetValue(int32 value);
    int32 Value() const;
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;

protected:
    kit::ViewState State() const override;
    void UserAction(BMessage* message) override;
    // The user clicked the control; the base sends its message.
    virtual void Clicked();

private:
    std::string m_label;
    bool m_hasLabel;
    int32 m_value = 0;
    bool m_enabled = true;
};
