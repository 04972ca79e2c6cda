#pragma once

// What every view's counterpart on the display has: the id it is known by,
// the window it reports to, and a way to show a new state.

#include "kit/app/Messenger.h"
#include "kit/interface/DisplayEngine.h"

class QWidget;

namespace kit::qt {

class Peer {
public:
    Peer(PeerId id, Messenger reports);
    virtual ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    virtual QWidget* Widget() = 0;
    // Shows the state; called with every change.
    virtual void Apply(const ViewState& state) = 0;
    // The program gives the view the keyboard focus.
    virtual void TakeFocus();

    PeerId Id() const { return m_id; }
    // The window this view reports to.
    const Messenger& Reports() const { return m_reports; }

protected:
    // Tells the window what the user did to this view.
    void Report(uint32 what) const;
    void ReportMenuChoice(PeerId item) const;
    void ReportText(const std::string& text, int32 serial) const;

private:
    PeerId m_id;
    Messenger m_reports;
};

// Applies what every view shares: visibility and the accessible name.
void ApplyCommon(QWidget* widget, const ViewState& state);

}
