#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

// The Windows folder of this PC, the one place the program looks for the
// fonts of its prints. On Windows it is `WINDIR`; elsewhere it exists only
// where `WINDIR` names one (tests point it at a fixture folder). An unset or
// empty variable means no folder: prints then use the standard fonts.
//
// Kept inline so that the print layouts in `core` can ask without linking
// the platform library.
inline std::optional<QString> windowsFolder() {
    const QString value = qEnvironmentVariable("WINDIR");
    if (value.trimmed().isEmpty()) return std::nullopt;
    return value;
}
