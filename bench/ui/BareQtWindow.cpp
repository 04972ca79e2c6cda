// The main window's look written straight in Qt Widgets, as a program of its
// own: what the benchmark holds Scenecaster's whole start-up against.
#include "BareMainWindow.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget* window = BuildBareMainWindow();
    window->show();
    int status = application.exec();
    delete window;
    return status;
}
