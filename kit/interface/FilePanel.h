#pragma once

#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

class BMessage;
class BMessenger;
struct entry_ref;
class BEntry;

enum file_panel_mode {
    B_OPEN_PANEL,
    B_SAVE_PANEL,
};

// Node flavours a panel lets the user choose.
enum : uint32 {
    B_FILE_NODE = 0x01,
    B_SYMLINK_NODE = 0x02,
    B_DIRECTORY_NODE = 0x04,
    B_ANY_NODE = 0x07,
};

// Decides which entries a panel lists. (The kit's panels list every entry;
// a filter given to them is kept but not consulted.)
class BRefFilter {
public:
    virtual ~BRefFilter() = default;
    virtual bool Filter(const entry_ref* ref, void* node, void* stat, const char* mimeType) = 0;
};

// The platform's dialog for choosing files. It is not modal unless asked:
// the program goes on while it is shown. The chosen files reach the target
// as B_REFS_RECEIVED with a "refs" entry per file; without a target, the
// application gets them.
class BFilePanel {
public:
    BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
        const entry_ref* directory = nullptr, uint32 nodeFlavors = 0, bool allowMultipleSelection = true,
        BMessage* message = nullptr, BRefFilter* filter = nullptr, bool modal = false, bool hideWhenDone = true);
    BFilePanel(const BFilePanel&) = delete;
    BFilePanel& operator=(const BFilePanel&) = delete;
    virtual ~BFilePanel();

    void Show();
    void Hide();
    void SetPanelDirectory(const char* path);
    void SetPanelDirectory(const entry_ref* directory);
    // The choices of what the panel lists, as the desktop's file dialogs
    // offer them: each a label with its name patterns in brackets, such as
    // "Text files (*.txt *.text)"; the first is in force when the panel
    // opens. Without any, the panel lists every file.
    void SetNameFilters(const std::vector<std::string>& filters);
    // What the panel's title bar says; without one, the desktop's dialog
    // says what it says for its mode.
    void SetTitle(const char* title);

private:
    int32 m_token;
    file_panel_mode m_mode;
};
