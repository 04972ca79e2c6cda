#pragma once

#include "kit/qt/PlainViewPeer.h"

class QLabel;
class QLineEdit;

namespace kit::qt {

// A label before the divider and a line of text after it.
class TextControlPeer : public PlainViewPeer {
public:
    TextControlPeer(PeerId id, Messenger window, QWidget* parent);

    void Apply(const ViewState& state) override;
    // The text is selected, to be typed over.
    void TakeFocus() override;
    QLineEdit* Editor() const { return m_editor; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceEditor();

    QLabel* m_label;
    QLineEdit* m_editor;
    int32 m_appliedSerial = -1;
};

}
