#pragma once

// A shared folder as /tmp is (sticky, anyone may write) and three users who are not root, for
// the tests of links another user plants there. Making it needs root, to give files away.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sharedfolder {

constexpr uid_t Victim = 65534; // nobody: the user who saves
constexpr uid_t Attacker = 65533;
constexpr uid_t FolderOwner = 65532; // owns the shared folder

inline QByteArray Name(const QString &path) { return QFile::encodeName(path); }

inline bool IsRoot() { return ::geteuid() == 0; }

// The folders and the victim's private file, each owned as its user would own it.
struct Place
{
    QTemporaryDir root;
    QString shared = root.filePath("shared"); // sticky, world-writable, FolderOwner's
    QString home = root.filePath("home"); // the victim's, no one else may enter
    QString secret = home + "/secret"; // the victim's private file

    // False when a step fails (without root, giving a file away does).
    bool Make(const QByteArray &secretBytes, mode_t sharedMode = 01777)
    {
        QFile file(secret);
        return root.isValid() && ::chmod(Name(root.path()).constData(), 0755) == 0
            && QDir().mkdir(shared) && QDir().mkdir(home)
            && ::chown(Name(shared).constData(), FolderOwner, FolderOwner) == 0
            && ::chmod(Name(shared).constData(), sharedMode) == 0 && file.open(QIODevice::WriteOnly)
            && file.write(secretBytes) == secretBytes.size() && file.flush()
            && ::chown(Name(secret).constData(), Victim, Victim) == 0
            && ::chmod(Name(secret).constData(), 0600) == 0
            && ::chown(Name(home).constData(), Victim, Victim) == 0
            && ::chmod(Name(home).constData(), 0700) == 0;
    }

    // A symbolic link at `at` to `to`, owned by `owner`.
    static bool Link(const QString &to, const QString &at, uid_t owner)
    {
        return ::symlink(Name(to).constData(), Name(at).constData()) == 0
            && ::lchown(Name(at).constData(), owner, owner) == 0;
    }
};

// Makes this process the user `uid` (group the same number), without root's rights or groups.
inline bool BecomeUser(uid_t uid)
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0
        && ::setresuid(uid, uid, uid) == 0;
}

// The reason a save gives for a link it does not follow.
inline QString PlantedLink(const QString &path)
{
    return path + QStringLiteral(" is a link planted by another user in a shared folder");
}

} // namespace sharedfolder
