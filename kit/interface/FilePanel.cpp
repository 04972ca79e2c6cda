/*
 * Passes requests for a file dialog on to the display, which holds the dialog itself. The
 * constructor gathers the options into one state and creates the panel under a token; later calls
 * name it by that token until the destructor destroys it.
 */
#include "kit/interface/FilePanel.h"

#include "kit/app/Application.h"
#include "kit/app/Messenger.h"
#include "kit/interface/DisplayEngine.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"

#include <atomic>

namespace {

// fetch_sub returns the value before the step, so the first panel gets -1000 and the next -1001.
std::atomic<int32> nextPanelToken { -1000 };

}

BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory, uint32 nodeFlavors,
    bool allowMultipleSelection, BMessage*, BRefFilter*, bool modal, bool hideWhenDone)
    : m_token(nextPanelToken.fetch_sub(1, std::memory_order_relaxed))
    , m_mode(mode)
{
    kit::FilePanelState state;
    state.save = mode == B_SAVE_PANEL;
    // B_FILE_NODE | B_SYMLINK_NODE is 0x03, without the 0x04 bit, so filesOnly is true;
    // B_ANY_NODE, 0x07, makes it false.
    state.filesOnly = nodeFlavors == 0 || (nodeFlavors & B_DIRECTORY_NODE) == 0;
    state.multiple = allowMultipleSelection;
    state.modal = modal;
    state.hideWhenDone = hideWhenDone;
    if (directory) {
        BPath path(directory);
        if (path.Path())
            state.directory = path.Path();
    }
    // An invalid target counts as none; without be_app too, the state's default target stays.
    if (target && target->IsValid())
        state.target = target->Target();
    else if (be_app)
        state.target = kit::Messenger::ForPort(be_app->Port());
    kit::Display().CreateFilePanel(m_token, state);
}

BFilePanel::~BFilePanel()
{
    kit::Display().DestroyFilePanel(m_token);
}

void BFilePanel::Show()
{
    kit::Display().ShowFilePanel(m_token);
}

void BFilePanel::Hide()
{
    kit::Display().HideFilePanel(m_token);
}

void BFilePanel::SetPanelDirectory(const char* path)
{
    if (path)
        kit::Display().SetPanelDirectory(m_token, path);
}

void BFilePanel::SetNameFilters(const std::vector<std::string>& filters)
{
    kit::Display().SetPanelNameFilters(m_token, filters);
}

void BFilePanel::SetTitle(const char* title)
{
    kit::Display().SetPanelTitle(m_token, title ? title : "");
}

void BFilePanel::SetPanelDirectory(const entry_ref* directory)
{
    BPath path(directory);
    SetPanelDirectory(path.Path());
}

