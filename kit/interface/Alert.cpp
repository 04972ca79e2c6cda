#include "kit/interface/Alert.h"

#include "kit/app/Invoker.h"
#include "kit/app/Message.h"
#include "kit/interface/DisplayEngine.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

// Shared between the alert's thread and the thread waiting in Go(), so the
// waiter learns the answer even when the alert is gone by then.
struct BAlert::Answer {
    std::mutex mutex;
    std::condition_variable given;
    bool done = false;
    int32 index = -1;
};

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1, const char* button2,
    button_width, alert_type type)
    : BWindow(BRect(0, 0, 309, 99), title, B_MODAL_WINDOW, B_NOT_RESIZABLE)
    , m_text(text ? text : "")
    , m_alertType(type)
    , m_answer(std::make_shared<Answer>())
{
    for (const char* label : { button0, button1, button2 }) {
        if (label)
            m_buttons.emplace_back(label);
    }
    m_shortcuts.assign(m_buttons.size(), 0);
}

BAlert::~BAlert()
{
    // Closed by the application's quit without an answer.
    if (!m_answered)
        Answered(-1);
    delete m_invoker;
}

void BAlert::ShowAndRun()
{
    // Under the alert's lock until its thread runs: the application's quit
    // locks each window before it closes it, and must not free an alert
    // that is only being shown.
    Lock();
    kit::AlertState state;
    state.title = Title();
    state.text = m_text;
    state.buttons = m_buttons;
    state.shortcuts = m_shortcuts;
    state.escapeButton = EscapeIndex();
    state.warning = m_alertType == B_WARNING_ALERT || m_alertType == B_STOP_ALERT;
    state.port = Port();
    if (BWindow* owner = kit::WindowHandlingOnThisThread(); owner && owner != this)
        state.owner = owner->Token();
    kit::Display().ShowAlert(Token(), state);
    Run();
    Unlock();
}

int32 BAlert::Go()
{
    // Kept here: the alert may be gone by the time the answer is read.
    std::shared_ptr<Answer> waiting = m_answer;
    ShowAndRun();
    std::unique_lock guard(waiting->mutex);
    waiting->given.wait(guard, [&] { return waiting->done; });
    return waiting->index;
}

status_t BAlert::Go(BInvoker* newInvoker)
{
    m_invoker = newInvoker;
    ShowAndRun();
    return B_OK;
}

void BAlert::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (handler == this && message->what == kit::kAlertAnswered) {
        Answered(message->FindInt32("index"));
        Quit();
        return;
    }
    BWindow::DispatchMessage(message, handler);
}

bool BAlert::QuitRequested()
{
    // The window manager's close button, and the application's quit, give
    // the answer Escape gives.
    if (!m_answered && !m_buttons.empty())
        Answered(EscapeIndex());
    return true;
}

int32 BAlert::EscapeIndex() const
{
    auto escape = std::find(m_shortcuts.begin(), m_shortcuts.end(), B_ESCAPE);
    return escape != m_shortcuts.end() ? static_cast<int32>(escape - m_shortcuts.begin())
                                       : static_cast<int32>(m_buttons.size()) - 1;
}

void BAlert::SetShortcut(int32 index, char key)
{
    if (index >= 0 && index < static_cast<int32>(m_buttons.size()))
        m_shortcuts[static_cast<size_t>(index)] = key;
}

char BAlert::Shortcut(int32 index) const
{
    return index >= 0 && index < static_cast<int32>(m_buttons.size()) ? m_shortcuts[static_cast<size_t>(index)] : 0;
}

void BAlert::Answered(int32 index)
{
    if (m_answered)
        return;
    m_answered = true;
    if (m_invoker && index >= 0) {
        BMessage message(m_invoker->Message() ? *m_invoker->Message() : BMessage());
        message.AddInt32("which", index);
        m_invoker->Invoke(&message);
    }
    std::lock_guard guard(m_answer->mutex);
    m_answer->done = true;
    m_answer->index = index;
    m_answer->given.notify_all();
}

const char* BAlert::Text() const
{
    return m_text.c_str();
}

