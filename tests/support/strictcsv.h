#pragma once
// A strict reader of the CSV a Russian Excel opens as columns: UTF-8 after a
// byte-order mark, ';' between fields, CR LF after every line, quotes only
// around whole fields, every line as long as the header. Anything else is an
// error, so a file it accepts is one Excel splits the same way.
#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <optional>

namespace strictcsv {

struct Table
{
    QStringList header;
    QList<QStringList> rows;
    QString error;   // empty when the file is well formed
};

inline Table readExcel(const QByteArray &bytes)
{
    Table t;
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        t.error = "no UTF-8 byte-order mark";
        return t;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes.mid(3));
    if (utf8.hasError()) {
        t.error = "not UTF-8";
        return t;
    }
    QStringList fields;
    QString field;
    bool quoted = false, afterQuote = false;
    QList<QStringList> lines;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
                afterQuote = true;
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            if (!field.isEmpty() || afterQuote) {
                t.error = QString("a quote inside a field, line %1").arg(lines.size() + 1);
                return t;
            }
            quoted = true;
        } else if (c == u';') {
            fields << field;
            field.clear();
            afterQuote = false;
        } else if (c == u'\r') {
            if (i + 1 >= text.size() || text[i + 1] != u'\n') {
                t.error = QString("CR without LF, line %1").arg(lines.size() + 1);
                return t;
            }
            fields << field;
            lines << fields;
            fields.clear();
            field.clear();
            afterQuote = false;
            ++i;
        } else if (c == u'\n') {
            t.error = QString("LF without CR, line %1").arg(lines.size() + 1);
            return t;
        } else if (afterQuote) {
            t.error = QString("text after a closing quote, line %1").arg(lines.size() + 1);
            return t;
        } else {
            field += c;
        }
    }
    if (quoted || !fields.isEmpty() || !field.isEmpty()) {
        t.error = "the last line is not ended by CR LF";
        return t;
    }
    if (lines.isEmpty()) {
        t.error = "no header";
        return t;
    }
    t.header = lines.takeFirst();
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].size() != t.header.size()) {
            t.error = QString("line %1 has %2 fields, the header %3").arg(i + 2).arg(lines[i].size()).arg(t.header.size());
            return t;
        }
    t.rows = lines;
    return t;
}

// A number as Excel reads it in a Russian locale: an optional minus, digits
// and at most one decimal comma. A decimal point is not a number there.
inline std::optional<double> russianNumber(const QString &field)
{
    static const QRegularExpression form(QStringLiteral("^-?\\d+(,\\d+)?$"));
    if (!form.match(field).hasMatch())
        return std::nullopt;
    QString c = field;
    return c.replace(u',', u'.').toDouble();
}

}  // namespace strictcsv
