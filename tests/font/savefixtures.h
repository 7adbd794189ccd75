#pragma once

// Helpers of the save tests: fonts, what a folder holds, and work run in a child process that
// has given up some of its rights.

#include "fontfixtures.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <string>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Every character defined and inked, so the file is as large as the preset allows.
inline FixtureFont FullFont(int preset, int seed)
{
    FixtureFont s;
    s.ApplyPreset(preset);
    for (int c = 0; c < 256; ++c) {
        s.CharDefined[c] = true;
        for (int i = 0; i < s.BytesPerChar; ++i)
            s.FontData[c][i] = static_cast<std::uint8_t>((c * 7 + i * 13 + seed) | 1);
    }
    return s;
}

inline QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

inline struct stat StatOf(const QString &path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

// Takes the capabilities away from this process (root's included), so that it meets the mode
// bits and ownership rules as any user does.
inline bool DropCapabilities(std::initializer_list<int> caps)
{
    __user_cap_header_struct header{ _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int cap : caps) {
        const std::uint32_t bit = 1u << (cap % 32);
        data[cap / 32].effective &= ~bit;
        data[cap / 32].permitted &= ~bit;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

// The rights that let root write where the mode bits say no.
inline bool DropFileOverrides()
{
    return DropCapabilities({ CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER });
}

struct ChildResult
{
    enum Kind { Succeeded, Failed, NotPrepared, Died } kind = Died;
    std::string text; // what the work reported
};

// Runs work(text) -> bool in a child process after prepare() -> bool has set it up; what the
// child changes about itself stays with it.
template <typename Prepare, typename Work> ChildResult RunInChild(Prepare prepare, Work work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return { ChildResult::NotPrepared, {} };
    const pid_t pid = ::fork();
    if (pid < 0)
        return { ChildResult::NotPrepared, {} };
    if (pid == 0) {
        ::close(fds[0]);
        if (!prepare())
            ::_exit(2);
        std::string text;
        const bool ok = work(text);
        (void)!::write(fds[1], text.data(), text.size());
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    ChildResult result;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        result.text.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status))
        result.kind = ChildResult::Died;
    else if (WEXITSTATUS(status) == 2)
        result.kind = ChildResult::NotPrepared;
    else
        result.kind = WEXITSTATUS(status) == 0 ? ChildResult::Succeeded : ChildResult::Failed;
    return result;
}
