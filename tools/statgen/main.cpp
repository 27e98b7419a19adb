// statgen: writes a realistic day statistics file for a set of cabinets.
//
//   statgen --date 2009-03-05 --cabinets 1-10,15 --seed 7 --out cache/
//
// --out names the file, or a folder to write the day file into under the
// collector's name for it ("YY-MM-DD.INC"); without --out the day file is
// written into the current folder.
#include "common/savefile.h"
#include "statgen.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

// Every refusal here, usage errors included, exits with code 1.
static int fail(const QString &why)
{
    std::fprintf(stderr, "statgen: %s\n", qPrintable(why));
    return 1;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a realistic day statistics file (named YY-MM-DD.INC) for chosen cabinets."));
    parser.addHelpOption();
    // This option has no default, so parser.value(date) is empty when it is not given.
    const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("Day of the file, YYYY-MM-DD (default: today)."),
                                  QStringLiteral("date"));
    const QCommandLineOption cabinets(QStringLiteral("cabinets"),
                                      QStringLiteral("Cabinet numbers 1-63, e.g. 1-10,15 (default: 1-10)."),
                                      QStringLiteral("list"), QStringLiteral("1-10"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed (default: 1)."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Output file or folder."),
                                 QStringLiteral("path"));
    const QCommandLineOption noGaps(QStringLiteral("no-gaps"), QStringLiteral("Record every slot of every cabinet."));
    const QCommandLineOption blind(QStringLiteral("blind"),
                                   QStringLiteral("Cabinets whose sensors send no reading all day, e.g. 4,9."),
                                   QStringLiteral("list"));
    parser.addOptions({date, cabinets, seed, out, noGaps, blind});
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));

    statgen::Options options;
    // An unparsable date gives an invalid QDate and is refused. The year is limited to 2000-2099
    // because dayFileName keeps only year % 100, and only that range keeps names unique.
    options.date = parser.isSet(date) ? QDate::fromString(parser.value(date), Qt::ISODate) : QDate::currentDate();
    if (!options.date.isValid() || options.date.year() < 2000 || options.date.year() > 2099)
        return fail(QStringLiteral("bad date \"%1\" (YYYY-MM-DD, years 2000-2099)").arg(parser.value(date)));
    QString error;
    // Without --cabinets the default "1-10" is parsed; the list comes back sorted, without
    // duplicates.
    if (!statgen::parseCabinets(parser.value(cabinets), &options.cabinets, &error))
        return fail(error);
    bool ok = false;
    // toUInt refuses negative, non-numeric and over-32-bit text.
    options.seed = parser.value(seed).toUInt(&ok);
    if (!ok)
        return fail(QStringLiteral("bad seed \"%1\"").arg(parser.value(seed)));
    options.gaps = !parser.isSet(noGaps);
    // Blind numbers need not appear in --cabinets; generateDay only checks them against the chosen
    // cabinets, so extra ones have no effect. An empty --blind value fails with "no cabinets
    // given".
    if (parser.isSet(blind) && !statgen::parseCabinets(parser.value(blind), &options.blind, &error))
        return fail(error);

    QString path = parser.value(out);
    // The path is taken as a folder when it is empty, names an existing folder, or ends in '/' (a
    // folder that may not exist yet). For example, --out cache/ with 2009-03-05 gives
    // cache/09-03-05.INC.
    if (path.isEmpty() || QFileInfo(path).isDir() || path.endsWith(QLatin1Char('/')))
        path = QDir(path.isEmpty() ? QStringLiteral(".") : path).filePath(statgen::dayFileName(options.date));

    const QByteArray bytes = statgen::generateDay(options);
    if (QString failure; !savefile::save(path, bytes, &failure))
        return fail(failure);
    // The sizes are cast to long long so they match %lld whatever width qsizetype has.
    std::printf("%s: %lld bytes, %lld cabinets\n", qPrintable(path), static_cast<long long>(bytes.size()),
                static_cast<long long>(options.cabinets.size()));
    return 0;
}
