#pragma once
// What the host and the application module agree on: the host loads
// data/app.so beside itself, looks up `appEntryName` and calls it once with
// its window and its platform services.

class QWidget;
class FileDialogs;
class PrintPlatform;

struct HostServices {
    QWidget* window = nullptr;            // the one window; the module fills it
    FileDialogs* fileDialogs = nullptr;   // the host's file dialogs
    PrintPlatform* printing = nullptr;    // the host's side of printing
};

// Returns 0 once the window shows the application (or its start-up error
// page); anything else means no view could be made in the window.
using AppEntry = int (*)(const HostServices* services);
inline constexpr const char* appEntryName = "loomdeskAppMain";
