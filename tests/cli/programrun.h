#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <functional>

// The built program (VESK_PROGRAM) run as a user runs it from a shell: no display, no Qt
// platform plugin.
struct ProgramRun
{
    int status = -1; // -1: it did not start, or did not end normally
    QByteArray out;
    QByteArray err;
};

// Runs `program` with `args`, giving it `input` on standard input; `setUp` may change the
// process before it starts (where its output goes, its limits).
inline ProgramRun RunProcess(const QString &program, const QStringList &args,
    const QByteArray &input = {}, const std::function<void(QProcess &)> &setUp = {})
{
    QProcess process;
    if (setUp)
        setUp(process);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError() };
}

inline ProgramRun RunProgram(const QStringList &args, const QByteArray &input = {},
    const std::function<void(QProcess &)> &setUp = {})
{
    return RunProcess(QStringLiteral(VESK_PROGRAM), args, input, setUp);
}

// The program run as the user `uid` (group the same number), without root's rights or groups.
inline ProgramRun RunProgramAs(uint uid, const QStringList &args)
{
    const QString id = QString::number(uid);
    return RunProcess(QStringLiteral("setpriv"),
        QStringList{
            "--reuid=" + id, "--regid=" + id, "--clear-groups", "--", QStringLiteral(VESK_PROGRAM) }
            + args);
}
