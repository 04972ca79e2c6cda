#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace kit::qt {

// What assistive technology is told of the views Qt does not know: a
// string view is static text and a box a group, each named by what it
// shows. Every other widget keeps the interface Qt gives it.
QAccessibleInterface* ViewAccessibility(const QString& className, QObject* object);

// Shown as plain text in a label that names a control (QLabel with a
// buddy), where an ampersand would otherwise mark a shortcut key.
QString LiteralLabel(const QString& text);

}
