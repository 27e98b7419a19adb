#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// Tables written as CSV in one of two dialects. Plain is for programs: ','
// between fields, '.' in numbers, "\n" after each line, no byte-order mark.
// Excel is what a Russian Excel opens as columns on a double click: ';'
// between fields, a decimal comma, CR LF, UTF-8 with a byte-order mark.
namespace csv {

enum class Dialect { Plain, Excel };

// A field: text as it stands, or a number written with '.' that takes the
// dialect's decimal separator. Fields holding the separator, a quote or a
// line break are quoted.
struct Field
{
    QString text;
    bool number = false;
};
inline Field text(const QString &t) { return {t, false}; }
inline Field number(const QString &t) { return {t, true}; }

class Writer
{
public:
    explicit Writer(Dialect dialect);
    void row(const QList<Field> &fields);
    const QByteArray &bytes() const { return out_; }

private:
    Dialect dialect_;
    QByteArray out_;
};

// "plain" or "excel", as the command line names them.
bool parseDialect(const QString &name, Dialect *dialect);

// The save dialog's file types: Excel's first, so it is the default.
QString excelFilter();
QString plainFilter();
QString saveFilters();
Dialect dialectOfFilter(const QString &filter);

}  // namespace csv
