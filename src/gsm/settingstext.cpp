#include "settingstext.h"

#include <QRegularExpression>
#include <QSet>

namespace gsmtext {

namespace {

bool startsTemplate(QStringView word)
{
    return word.size() >= 4 && word[3] == u':' && word.first(3).compare(u"sms", Qt::CaseInsensitive) == 0;
}

}  // namespace

Parts split(const QString &text)
{
    Parts parts;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] == u' ') {
            ++i;
            continue;
        }
        qsizetype end = text.indexOf(u' ', i);
        if (end < 0)
            end = n;
        const QStringView word = QStringView(text).sliced(i, end - i);
        if (startsTemplate(word)) {
            parts.smsAt = i;
            parts.sms = text.mid(i);
            break;
        }
        if (word.indexOf(u':') > 0)
            parts.items << word.toString();
        i = end;
    }
    return parts;
}

bool knownKey(QStringView key)
{
    // The page's controls; a digit after the leading letters numbers one of
    // four sensors, inputs or outputs, the number after "_" one of ten users.
    static const QRegularExpression keys(QStringLiteral(
        "^(?:aon|p12v|pp|tbad|tnorm|maxt|pass|pass2|ton|tstart|tstop|tint|tempmin|tempmax|cash|cashmin|cashtime"
        "|t[1-4](?:t|cal|t1|d1|t2|d2)|in[1-4](?:dop|f|per|con|z|time)?|out[1-4](?:off|u|p|l|time)?"
        "|usr(?:ph|on|al|tst|c|e|i)_(?:[1-9]|10))$"),
        QRegularExpression::CaseInsensitiveOption);
    return keys.match(key).hasMatch();
}

QString unreadable(const QString &text)
{
    const Parts parts = split(text);
    const QString head = parts.smsAt < 0 ? text : text.left(parts.smsAt);
    QStringList unknown;
    for (const QString &word : head.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype colon = word.indexOf(u':');
        static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
        if (colon <= 0 || word.indexOf(u':', colon + 1) >= 0 || word.contains(control))
            return QStringLiteral("'%1' is not of the form name:value (a value holds no blank and no colon)").arg(word);
        if (!knownKey(QStringView(word).first(colon)))
            unknown << word.first(colon);
    }
    if (!unknown.isEmpty())
        return QStringLiteral("unknown setting name%1 %2").arg(unknown.size() == 1 ? "" : "s", unknown.join(QStringLiteral(", ")));
    if (head.trimmed().isEmpty() && parts.smsAt < 0)
        return QStringLiteral("no settings given");
    return {};
}

Changes changes(const QString &oldText, const QString &newText)
{
    const Parts oldParts = split(oldText);
    const Parts newParts = split(newText);

    QSet<QString> known;
    for (const QString &item : oldParts.items)
        known.insert(item.toLower());

    Changes result;
    for (const QString &item : newParts.items) {
        const QString lower = item.toLower();
        if (!known.contains(lower))
            result.items += lower + u' ';
    }
    if (newParts.smsAt >= 0 && newParts.smsBody() != oldParts.smsBody())
        result.sms = newParts.sms;
    return result;
}

}  // namespace gsmtext
