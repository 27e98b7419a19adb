/*
 * Writes CSV rows into an in-memory byte buffer in the plain or the Excel dialect. It also maps
 * the dialect to and from its command-line name and its save-dialog filter. Writer::row turns a
 * list of fields into one UTF-8 line and appends it to the buffer that bytes() hands out.
 */
#include "common/csvtable.h"

namespace csv {

Writer::Writer(Dialect dialect) : dialect_(dialect)
{
    if (dialect_ == Dialect::Excel)
        out_ = "\xEF\xBB\xBF";   // without it Excel reads the file in the system's code page
}

void Writer::row(const QList<Field> &fields)
{
    const bool excel = dialect_ == Dialect::Excel;
    const QChar separator = excel ? u';' : u',';
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            line += separator;
        QString t = fields[i].text;
        // Only number fields get the decimal comma: under Excel the number "36.6" becomes "36,6",
        // while a text field "36.6" stays as it is.
        if (fields[i].number && excel)
            t.replace(u'.', u',');
        // Quoting follows the separator in use, so "36,6" needs quotes in plain but not in Excel.
        // Inner quotes are doubled, so a"b is written as "a""b".
        if (t.contains(separator) || t.contains(u'"') || t.contains(u'\n') || t.contains(u'\r'))
            t = u'"' + t.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
        line += t;
    }
    line += excel ? QStringLiteral("\r\n") : QStringLiteral("\n");
    out_ += line.toUtf8();
}

bool parseDialect(const QString &name, Dialect *dialect)
{
    if (name == QLatin1String("plain"))
        *dialect = Dialect::Plain;
    else if (name == QLatin1String("excel"))
        *dialect = Dialect::Excel;
    else
        return false;
    return true;
}

QString excelFilter()
{
    return QStringLiteral("CSV для Excel (*.csv)");
}

QString plainFilter()
{
    return QStringLiteral("CSV, запятая и точка (*.csv)");
}

QString saveFilters()
{
    return excelFilter() + QStringLiteral(";;") + plainFilter();
}

Dialect dialectOfFilter(const QString &filter)
{
    // Any filter text other than plainFilter() maps to Excel.
    return filter == plainFilter() ? Dialect::Plain : Dialect::Excel;
}

}  // namespace csv
