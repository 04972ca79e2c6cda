#pragma once

#include "kit/qt/Peer.h"

#include <QWidget>

class QPushButton;

namespace kit::qt {

// A window's counterpart on screen. Its geometry is the window's content
// area; what the user does to it (moving, resizing, closing, Enter, the
// wheel) is reported to the window in the order it happens.
//
// Every window also lets the user ask the application for its about
// window, the way a Linux desktop expects: F1, or "About <name>..." in the
// menu that a right click on the window opens.
class WindowPeer : public QWidget, public Peer {
public:
    WindowPeer(PeerId id, const WindowState& state);
    ~WindowPeer() override;

    QWidget* Widget() override { return this; }
    void Apply(const ViewState&) override { }

    void SetFrame(BRect frame, int32 serial);
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
    void SetDefaultButton(PeerId button);
    void SetEscapeButton(PeerId button);
    void ShowOnScreen();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ReportFrame();
    QPushButton* EscapeButton() const;
    void RequestAbout() const;

    Messenger m_application;
    bool m_resizable;
    int32 m_appliedSerial = 0;
    PeerId m_defaultButton = -1;
    PeerId m_escapeButton = -1;
};

}
