/*
 * Regenerates firmware image files by running the external converter on the developer's HEX
 * sources, one source at a time. convertHexImages checks that the kind's source and the converter
 * exist, then hands each conversion to a Converter. In a Converter, run starts the process in the
 * work folder and polls it while processing events, and convert checks the temporary output before
 * moving it over the target image file. A failure removes the temporary output, logs the
 * converter's own words and ends the sequence, so no later image of that kind is made.
 */
#include "converter.h"

#include "common/savefile.h"
#include "firmware/firmwareimage.h"
#include "link/operatorui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr char cabinetSource[] = "incubator.hex";
constexpr char indicatorSource[] = "indicator.hex";
constexpr char collectorSource[] = "collector.hex";

// Each wait and each logged line calls this, so the log repaints and the window keeps reacting
// during a conversion that may take long.
void pumpEvents() { QCoreApplication::processEvents(); }

// Keeps references to the set-up and the closing function, so it must not outlive them;
// convertHexImages creates it on its own stack for one call.
class Converter
{
public:
    Converter(OperatorUi &ui, const ConverterSetup &setup, const std::function<bool()> &closing)
        : ui_(ui), setup_(setup), closing_(closing), work_(setup.workFolder)
    {
    }

    void log(const QString &line)
    {
        ui_.flashLog(line);
        pumpEvents();
    }

    // Converts one source into the image file `to`: the converter writes its
    // temporary image, which takes the place of `to` only when it is good.
    bool convert(const char *source, const char *to)
    {
        // The converter always writes the same output name in the work folder; only after the
        // checks does that file become the image file `to`.
        const QString output = work_.filePath(QString::fromLatin1(converterOutputFile));
        const QString target = work_.filePath(QString::fromLatin1(to));
        // A failed run must not leave an older output to be taken.
        QFile::remove(output);
        // An empty string here means the converter started, ended normally and returned exit code
        // 0.
        const QString problem = run(source);
        if (problem.isEmpty()) {
            // A converter that ended well can still leave a bad image, and that image must not
            // replace a good target.
            if (const ImageCheck check = imageCheck(output); !check.ok)
                return failed(source, to, QStringLiteral("образ %1: %2")
                                              .arg(QString::fromLatin1(converterOutputFile), check.failureLogLine));
            QString message;
            // Events are processed on both sides of the file replacement, so the log stays current
            // just before and just after the move.
            pumpEvents();
            const bool replaced = savefile::replaceWith(output, target, &message);
            pumpEvents();
            if (replaced)
                return true;
            return failed(source, to, message);
        }
        return failed(source, to, problem);
    }

private:
    // Every way a conversion fails goes through here. It removes the temporary output so a later
    // run cannot take it, and logs the reason line by line, because run joins the converter's
    // lines with newlines. It always returns false, so callers can return its result directly.
    bool failed(const char *source, const char *to, const QString &why)
    {
        QFile::remove(work_.filePath(QString::fromLatin1(converterOutputFile)));
        for (const QString &line : QStringLiteral("Ошибка fwmaker для '%1': %2").arg(QString::fromLatin1(source), why).split(QLatin1Char('\n')))
            log(line);
        log(QStringLiteral("  Файл %1 не изменён. Исправьте ошибку и повторите перешивку.").arg(QString::fromLatin1(to)));
        return false;
    }

    // Runs the converter on one source and waits for it without a time limit,
    // keeping the log current. Empty when it ended well.
    QString run(const char *source)
    {
        QProcess process;
        process.setProgram(setup_.converter);
        // The only argument is the source's full path in the source folder; the converter works in
        // the work folder set below, where it writes its output.
        process.setArguments({QDir(setup_.sourceFolder).filePath(QString::fromLatin1(source))});
        process.setWorkingDirectory(work_.absolutePath());
        // Standard output and standard error arrive as one stream, so readAll gathers both in the
        // order they were written.
        process.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_WIN
        // On Windows the converter gets a console window of its own.
        process.setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments *args) { args->flags |= CREATE_NEW_CONSOLE; });
#endif
        pumpEvents();
        process.start();
        // A timeout of -1 waits for the start without limit; a converter that cannot start reports
        // QProcess's error text.
        if (!process.waitForStarted(-1))
            return QStringLiteral("не запускается: %1").arg(process.errorString());
        QByteArray said;
        // Polling in 20 ms steps, instead of one blocking wait, lets events be processed and the
        // closing check run on every step while the output is gathered.
        while (process.state() != QProcess::NotRunning) {
            // An empty closing function is never called, so such a conversion cannot be stopped
            // early.
            if (closing_ && closing_()) {
                process.kill();
                // The wait after kill ensures the process has ended before this QProcess goes out
                // of scope.
                process.waitForFinished(-1);
                return QStringLiteral("остановлен при закрытии программы");
            }
            process.waitForFinished(20);
            said += process.readAll();
            pumpEvents();
        }
        // Collects what was written between the last poll and the end of the process.
        said += process.readAll();
        pumpEvents();
        QString problem;
        // An abnormal exit is reported before the exit code, because the exit code means nothing
        // after a crash.
        if (process.exitStatus() != QProcess::NormalExit)
            problem = QStringLiteral("завершился аварийно");
        else if (process.exitCode() != 0)
            problem = QStringLiteral("завершился с кодом %1").arg(process.exitCode());
        // A failure carries the converter's own words.
        for (const QByteArray &line : said.split('\n'))
            if (!problem.isEmpty() && !line.trimmed().isEmpty())
                problem += QStringLiteral("\n  ") + QString::fromLocal8Bit(line.trimmed());
        return problem;
    }

    OperatorUi &ui_;
    const ConverterSetup &setup_;
    // A reference to the caller's function, valid only during convertHexImages.
    const std::function<bool()> &closing_;
    QDir work_;
};

}  // namespace

ConverterSetup ConverterSetup::standard()
{
    ConverterSetup s;
#ifdef Q_OS_WIN
    s.converter = QCoreApplication::applicationDirPath() + QStringLiteral("/fwmaker.exe");
    s.sourceFolder = QStringLiteral("d:/mplab/misc/incubator");
#else
    s.converter = QCoreApplication::applicationDirPath() + QStringLiteral("/fwmaker");
    s.sourceFolder = QDir::homePath() + QStringLiteral("/mplab/misc/incubator");
#endif
    // The work folder is the current directory at the time standard() is called; a later change of
    // directory does not move it.
    s.workFolder = QDir::currentPath();
    return s;
}

Conversion convertHexImages(ImageKind kind, OperatorUi &ui, const ConverterSetup &setup,
                            const std::function<bool()> &closing)
{
    // Only the main source of the kind must exist. A cabinet run does not check indicator.hex
    // here; its absence appears only as a failure of the second conversion.
    const char *required = kind == ImageKind::Cabinet ? cabinetSource : collectorSource;
    // A missing source, or a converter path that is not a regular file, gives NotRun with nothing
    // logged, so the existing image files are used unchanged.
    if (!QFileInfo::exists(QDir(setup.sourceFolder).filePath(QString::fromLatin1(required)))
        || !QFileInfo(setup.converter).isFile())
        return Conversion::NotRun;

    Converter c(ui, setup, closing);
    if (kind == ImageKind::Cabinet) {
        c.log(QStringLiteral("Запуск fwmaker для 'incubator.hex'..."));
        // When the main unit's conversion fails, the indicator's is never attempted, and both
        // image files stay as they were.
        if (!c.convert(cabinetSource, mainImageFile))
            return Conversion::Failed;
        // The indicator's source goes with the main unit's; its own presence
        // shows only in whether the converter finds it.
        c.log(QStringLiteral("Запуск fwmaker для 'indicator.hex'..."));
        // A failure here comes after the main image was already replaced, so the new main image
        // sits beside the old indicator image.
        if (!c.convert(indicatorSource, indicatorImageFile))
            return Conversion::Failed;
    } else {
        c.log(QStringLiteral("Запуск fwmaker для 'collector.hex'..."));
        if (!c.convert(collectorSource, collectorImageFile))
            return Conversion::Failed;
        c.log(QStringLiteral("Готово."));
        c.log(QString());
    }
    return Conversion::Converted;
}
