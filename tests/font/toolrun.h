#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Running the programs that judge what we write: their exit code and what they printed.
struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Debian's own programs first: a copy of the same name elsewhere on the path is not the judge.
inline QString Tool(const QString &name)
{
    const QString system = QStandardPaths::findExecutable(name, { "/usr/bin" });
    return system.isEmpty() ? QStandardPaths::findExecutable(name) : system;
}

inline ToolRun Finished(QProcess &p, const QString &name, int timeoutMs)
{
    ToolRun run;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        run.err = "did not finish: " + name.toUtf8();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

// A program by name (found as Tool finds it) or by absolute path, run in folder (empty: here).
inline ToolRun RunTool(
    const QString &name, const QStringList &arguments, const QString &folder = QString())
{
    const QString found = Tool(name);
    const QString program = found.isEmpty() && QFileInfo(name).isAbsolute() ? name : found;
    if (program.isEmpty()) {
        ToolRun run;
        run.err = "not installed: " + name.toUtf8();
        return run;
    }
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, arguments);
    return Finished(p, name, 120000);
}

// A shell command line, for the pipes some judges are used with.
inline ToolRun Shell(const QString &command)
{
    QProcess p;
    p.start("/bin/sh", { "-c", command });
    return Finished(p, command, 120000);
}
