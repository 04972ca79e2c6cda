#pragma once

#include "kit/interface/Window.h"

#include <memory>
#include <string>
#include <vector>

class BInvoker;

enum button_width {
    B_WIDTH_AS_USUAL,
    B_WIDTH_FROM_WIDEST,
    B_WIDTH_FROM_LABEL,
};

enum alert_type {
    B_EMPTY_ALERT = 0,
    B_INFO_ALERT,
    B_IDEA_ALERT,
    B_WARNING_ALERT,
    B_STOP_ALERT,
};

// A modal message with up to three buttons. Go() shows it and waits until
// the user presses a button; the alert then goes away by itself, and Go()
// gives the index of the button. Enter presses the last button. Escape
// presses the B_ESCAPE button if the alert has one, else the last; closed
// by the window manager or by the application's quit, the alert is answered
// as Escape answers it.
class BAlert : public BWindow {
public:
    BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
        const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
    ~BAlert() override;

    // Blocks the calling thread, not the display: other windows go on
    // drawing. -1 when the alert was closed without an answer.
    int32 Go();
    // Returns at once; the invoker's message, with "which" = the index,
    // is sent when the user answers.
    status_t Go(BInvoker* invoker);

    void DispatchMessage(BMessage* message, BHandler* handler) override;
    bool QuitRequested() override;

    // A key that presses the button, besides a click: B_ESCAPE, or a
    // character. Set before Go().
    void SetShortcut(int32 index, char key);
    char Shortcut(int32 index) const;

    const char* Text() const;

private:
    struct Answer;

    void ShowAndRun();
    // The button that dismisses the alert.
    int32 EscapeIndex() const;
    void Answered(int32 index);

    std::string m_text;
    std::vector<std::string> m_buttons;
    std::vector<char> m_shortcuts;  // one per button, 0 for none
    alert_type m_alertType;
    std::shared_ptr<Answer> m_answer;
    BInvoker* m_invoker = nullptr;
    bool m_answered = false;
};
