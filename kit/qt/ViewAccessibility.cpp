#include "kit/qt/ViewAccessibility.h"

#include "kit/qt/BoxPeer.h"
#include "kit/qt/StringViewPeer.h"

#include <QAccessibleWidget>
#include <QString>

namespace kit::qt {

QAccessibleInterface* ViewAccessibility(const QString&, QObject* object)
{
    // The names come from the widgets' accessible names, which their peers
    // keep to what they show.
    if (auto* text = dynamic_cast<StringViewPeer*>(object))
        return new QAccessibleWidget(text, QAccessible::StaticText);
    if (auto* box = dynamic_cast<BoxPeer*>(object))
        return new QAccessibleWidget(box, QAccessible::Grouping);
    return nullptr;
}

QString LiteralLabel(const QString& text)
{
    QString literal = text;
    return literal.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}
