#pragma once
#include "core/pdf/layout.h"

#include <QByteArray>
#include <functional>
#include <optional>

class QWidget;

namespace printing {

// A layout that runs beside the event loop: it reads nothing from the
// store (the caller reads what it prints first), reports its pages to the
// progress and stops when the progress asks.
using LayoutJob = std::function<QByteArray(LayoutProgress&)>;

// Runs the job on a worker thread while the event loop goes on running.
// Once it has run for progressDelay() a window-modal progress dialog over
// `parent` shows the pages done and a Cancel button. Returns the bytes, or
// none when the user cancelled (then nothing was made). An error of the
// job is thrown here, on the calling thread.
std::optional<QByteArray> layOutBesideTheLoop(QWidget* parent, const LayoutJob& job);

// How long a layout runs before its progress shows: 500 ms unless a test
// sets another.
int progressDelay();
void setProgressDelay(int ms);

}  // namespace printing
