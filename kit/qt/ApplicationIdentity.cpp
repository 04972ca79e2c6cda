/*
 * Draws the application's icon and its readable name from its resources. The display name is the
 * version's short info, or the executable's file name when that is missing or empty, and the About
 * label is built on the result. Nothing is kept between calls, so each one looks everything up
 * again.
 */
#include "kit/qt/ApplicationIdentity.h"

#include "kit/kernel/System.h"
#include "kit/interface/AppFileInfo.h"
#include "kit/storage/Resources.h"

#include <QImage>
#include <QPixmap>


namespace kit::qt {

namespace {

void AddPicture(QIcon& icon, type_code type, const char* name)
{
    size_t size = 0;
    const void* data = BResources().LoadResource(type, name, &size);
    if (data == nullptr || size == 0)
        return;
    // Data that does not decode gives a null image and adds nothing, so one bad picture does not
    // cost the icon its other size.
    QImage image = QImage::fromData(static_cast<const uchar*>(data), static_cast<int>(size));
    if (!image.isNull())
        icon.addPixmap(QPixmap::fromImage(image));
}

}

QIcon ApplicationIcon()
{
    QIcon icon;
    AddPicture(icon, B_MINI_ICON_TYPE, kit::kMiniIconResource);
    AddPicture(icon, B_LARGE_ICON_TYPE, kit::kLargeIconResource);
    return icon;
}

QString ApplicationDisplayName()
{
    version_info version {};
    QString name;
    if (BAppFileInfo().GetVersionInfo(&version, B_APP_VERSION_KIND) == B_OK)
        name = QString::fromUtf8(version.short_info);
    if (name.isEmpty())
        name = QString::fromStdString(ProgramName());
    return name;
}

QString AboutItemLabel()
{
    return QStringLiteral("About %1...").arg(ApplicationDisplayName());
}

std::string ProgramName()
{
    auto path = kit::sys::realpath("/proc/self/exe");
    if (!path.Ok())
        return "kit";
    // A path such as /opt/bin/edit gives "edit".
    size_t slash = path.value.rfind('/');
    return slash == std::string::npos ? path.value : path.value.substr(slash + 1);
}

}
