#include "kit/qt/FilePanelPeer.h"

#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/qt/Conversions.h"
#include "kit/storage/Entry.h"

namespace kit::qt {

FilePanelPeer::FilePanelPeer(PeerId id, const FilePanelState& state)
    : QFileDialog(nullptr)
    , Peer(id, state.target)
    , target(state.target)
{
    // The same dialog on every desktop, and one the tests can drive.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(state.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(state.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!state.filesOnly)
        setFileMode(QFileDialog::Directory);
    setWindowModality(state.modal ? Qt::ApplicationModal : Qt::NonModal);
    if (!state.directory.empty())
        setDirectory(ToQString(state.directory));
    connect(this, &QFileDialog::filesSelected, this, [this](const QStringList& files) { Chosen(files); });
}

void FilePanelPeer::ShowOnScreen()
{
    show();
    raise();
    activateWindow();
}

void FilePanelPeer::Chosen(const QStringList& files)
{
    BMessage refs(B_REFS_RECEIVED);
    for (const QString& file : files) {
        entry_ref ref;
        if (get_ref_for_path(FromQString(file).c_str(), &ref) == B_OK)
            refs.AddRef("refs", &ref);
    }
    if (refs.HasField("refs"))
        target.Send(refs);
}

}
