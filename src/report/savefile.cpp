/*
 * Passes the report writers' callback and message straight through to the shared savefile::save.
 */
#include "report/savefile.h"

#include "common/savefile.h"

namespace report {

bool saveWhole(const QString &outFile, QString *message, const std::function<bool(QIODevice &)> &write)
{
    return savefile::save(outFile, write, message);
}

}  // namespace report
