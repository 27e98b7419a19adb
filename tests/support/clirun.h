#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#ifndef INCUBATOR_CLI_PATH
#error "clirun.h needs INCUBATOR_CLI_PATH, the built incubator-cli, defined by CMake"
#endif

// What one run of the built incubator-cli left behind.
struct CliRun
{
    int exitCode = -1;  // also when it crashed, hung or never started
    QString out;
    QString err;
    QByteArray outBytes;   // standard output exactly as written (a BOM, say)
};

// Runs "incubator-cli ARGUMENTS..." in WORKDIR, or in a fresh
// empty folder so that nothing the tool writes lands in the build tree.
// The deadline is long for sanitizer builds; a hung tool is killed rather
// than left behind.
// `childSetup` runs in the child before the tool starts (to drop privileges, say).
// `home`, when given, is the tool's home and settings folder, so that nothing
// saved on this machine (tolerances, say) counts.
inline CliRun runCliArguments(const QStringList &arguments, const QString &workDir = {},
                              const std::function<void()> &childSetup = {}, const QString &home = {})
{
    std::optional<QTemporaryDir> scratch;
    if (workDir.isEmpty())
        scratch.emplace();
    QProcess p;
    p.setWorkingDirectory(scratch ? scratch->path() : workDir);
    if (!home.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        p.setProcessEnvironment(env);
    }
    if (childSetup)
        p.setChildProcessModifier(childSetup);
    p.start(QStringLiteral(INCUBATOR_CLI_PATH), arguments);
    CliRun run;
    const bool finished = p.waitForFinished(120000);
    if (!finished) {
        p.kill();
        p.waitForFinished();
    } else if (p.exitStatus() == QProcess::NormalExit) {
        run.exitCode = p.exitCode();
    }
    run.outBytes = p.readAllStandardOutput();
    run.out = QString::fromUtf8(run.outBytes);
    run.err = QString::fromUtf8(p.readAllStandardError());
    // Says why in a failing check's message.
    if (!finished)
        run.err += QStringLiteral("\nincubator-cli did not finish: ") + p.errorString();
    return run;
}

inline CliRun runCli(const QString &port, const QStringList &arguments, const QString &workDir = {})
{
    return runCliArguments(QStringList{QStringLiteral("--port"), port} + arguments, workDir);
}
