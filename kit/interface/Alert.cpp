#include "kit/interface/Alert.h"

#include "kit/app/Invoker.h"
#include "kit/app/Message.h"
#include "kit/interface/DisplayEngine.h"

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
    , text(text ? text : "")
    , alertType(type)
    , answer(std::make_shared<Answer>())
{
    for (const char* label : { button0, button1, button2 }) {
        if (label)
            buttons.emplace_back(label);
    }
}

BAlert::~BAlert()
{
    // Closed by the application's quit without an answer.
    if (!answered)
        Answered(-1);
    delete invoker;
}

void BAlert::ShowAndRun()
{
    kit::AlertState state;
    state.title = Title();
    state.text = text;
    state.buttons = buttons;
    state.warning = alertType == B_WARNING_ALERT || alertType == B_STOP_ALERT;
    state.port = Port();
    kit::Display().ShowAlert(Token(), state);
    Run();
}

int32 BAlert::Go()
{
    // Kept here: the alert may be gone by the time the answer is read.
    std::shared_ptr<Answer> waiting = answer;
    ShowAndRun();
    std::unique_lock guard(waiting->mutex);
    waiting->given.wait(guard, [&] { return waiting->done; });
    return waiting->index;
}

status_t BAlert::Go(BInvoker* newInvoker)
{
    invoker = newInvoker;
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
    // The window manager's close button answers with the last button, the
    // one that dismisses; the application's quit just closes the alert.
    if (!answered && !buttons.empty())
        Answered(static_cast<int32>(buttons.size()) - 1);
    return true;
}

void BAlert::Answered(int32 index)
{
    if (answered)
        return;
    answered = true;
    if (invoker && index >= 0) {
        BMessage message(invoker->Message() ? *invoker->Message() : BMessage());
        message.AddInt32("which", index);
        invoker->Invoke(&message);
    }
    std::lock_guard guard(answer->mutex);
    answer->done = true;
    answer->index = index;
    answer->given.notify_all();
}

const char* BAlert::Text() const
{
    return text.c_str();
}

int32 BAlert::CountButtons() const
{
    return static_cast<int32>(buttons.size());
}
