#pragma once

class QWidget;

// Scenecaster's main window written straight in Qt Widgets, at its default
// frame: what the benchmarks hold the kit's window against. Made hidden.
QWidget* BuildBareMainWindow();
