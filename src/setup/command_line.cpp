/*
 * Sets options in one pass over the arguments, starting from the defaults: "/D=/opt/x" gives the
 * folder "/opt/x".
 */
#include "command_line.h"

SetupOptions parseCommandLine(const QStringList& arguments) {
    SetupOptions o;
    for (const QString& a : arguments) {
        if (a == QLatin1String("/S")) o.silent = true;
        else if (a == QLatin1String("/NOLINKS")) o.links = false;
        else if (a.startsWith(QLatin1String("/D="))) o.folder = a.mid(3);
    }
    return o;
}
