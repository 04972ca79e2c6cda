#pragma once

#include "kit/app/Messenger.h"
#include "kit/interface/Window.h"

#include <string>

class BButton;
class BMessage;
class BTextControl;

// The small modal dialog in which the user types the Slurm partition a
// cluster job goes to, from the More panel's "Render on" menu. Set posts
// ZV_PARTITION_CHOSEN with the text, blanks at its ends taken away (empty
// for the cluster's default), to the target window and hides the dialog;
// Cancel only hides it. Like the custom size dialog it is made once and
// then only hidden, and closes with the application's other windows.
class RDPartitionWin : public BWindow {
public:
    explicit RDPartitionWin(BWindow* target);
    ~RDPartitionWin() override;

    // Shows the dialog with the partition in force.
    void ShowWith(const std::string& partition);
    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

private:
    BTextControl* m_partition;
    BButton* m_setButton;
    BMessenger m_target;
};
