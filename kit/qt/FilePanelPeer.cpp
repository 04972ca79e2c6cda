#include "kit/qt/FilePanelPeer.h"

#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/qt/Conversions.h"
#include "kit/storage/Entry.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QLineEdit>

namespace kit::qt {

FilePanelPeer::FilePanelPeer(PeerId id, const FilePanelState& state)
    : QFileDialog(nullptr)
    , Peer(id, state.target)
    , m_target(state.target)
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
    if (QWidget* completions = Completions())
        completions->installEventFilter(this);
}

// The name field's list of completions, made with the dialog.
QWidget* FilePanelPeer::Completions() const
{
    auto* name = findChild<QLineEdit*>("fileNameEdit");
    return name && name->completer() ? name->completer()->popup() : nullptr;
}

// NOTE: the name field's completer shows its list once the folder it waits
// for has been read, also after the dialog has gone: a path typed quickly
// and Enter left the list floating over the desktop until the next click.
// The list goes with the dialog, and comes up only while it is shown.
void FilePanelPeer::hideEvent(QHideEvent* event)
{
    if (QWidget* completions = Completions())
        completions->hide();
    QFileDialog::hideEvent(event);
}

bool FilePanelPeer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched == Completions() && !isVisible())
        QMetaObject::invokeMethod(Completions(), &QWidget::hide, Qt::QueuedConnection);
    return QFileDialog::eventFilter(watched, event);
}

void FilePanelPeer::SetNameFilters(const std::vector<std::string>& filters)
{
    QStringList names;
    for (const std::string& filter : filters)
        names << ToQString(filter);
    setNameFilters(names);
    if (!names.isEmpty())
        selectNameFilter(names.first());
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
        m_target.Send(refs);
}

}
