#pragma once

class QDialog;

// Opens a dialog of a screen that a click anywhere outside it closes with
// no result, as a tap beside a sheet does: a clear glass laid over the
// dialog's window takes every click there and rejects the dialog, so the
// window below takes no input while the dialog is up, as with a modal one.
// The glass goes with the dialog.
void openClosingOnOutsideClick(QDialog* dialog);
