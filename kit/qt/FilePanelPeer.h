#pragma once

#include "kit/qt/Peer.h"

#include <QFileDialog>

#include <string>
#include <vector>

namespace kit::qt {

// The dialog of a file panel. The files the user opens go to the panel's
// target as B_REFS_RECEIVED.
class FilePanelPeer : public QFileDialog, public Peer {
public:
    FilePanelPeer(PeerId id, const FilePanelState& state);

    QWidget* Widget() override { return this; }
    void Apply(const ViewState&) override { }
    void ShowOnScreen();
    void SetNameFilters(const std::vector<std::string>& filters);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Chosen(const QStringList& files);
    QWidget* Completions() const;

    Messenger m_target;
};

}
