/*
 * Keeps the recent list as one string list in the settings, with no copy in memory. Add and Remove
 * read it through Files, change it and write it back through Store, so each call sees what was
 * last stored. The menu labels are worked out separately, from the paths alone.
 */
#include "recentfiles.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace vesk {

namespace {

const QString Key = QStringLiteral("recentFiles");

// Makes relative and absolute spellings of one path compare equal. Symbolic links are not
// resolved, and the file need not exist.
QString Canonical(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

} // namespace

QStringList RecentFiles::Files() const
{
    QStringList files = QSettings().value(Key).toStringList();
    // The stored list may have been edited by hand, so empty entries, repeats and any excess are
    // dropped at reading. Of repeats the first, newest one stays.
    files.removeAll(QString());
    files.removeDuplicates();
    return files.mid(0, MaxCount);
}

void RecentFiles::Add(const QString &path)
{
    QStringList files = Files();
    const QString file = Canonical(path);
    // Taking the file out first turns a second opening into a move to the top. With eight others
    // stored, the list grows to nine and the last is cut.
    files.removeAll(file);
    files.prepend(file);
    Store(files.mid(0, MaxCount));
}

void RecentFiles::Remove(const QString &path)
{
    QStringList files = Files();
    if (files.removeAll(Canonical(path)) > 0)
        Store(files);
}

void RecentFiles::Clear() { Store({}); }

QStringList RecentFileLabels(const QStringList &paths)
{
    QStringList names;
    QList<QStringList> folders;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        names.append(info.fileName());
        folders.append(info.absolutePath().split(QLatin1Char('/'), Qt::SkipEmptyParts));
    }
    // The last `count` folder names, or the whole folder once they are all of it.
    const auto tail = [&folders](qsizetype i, qsizetype count) {
        const QStringList &parts = folders[i];
        if (count >= parts.size())
            return QLatin1Char('/') + parts.join(QLatin1Char('/'));
        return parts.mid(parts.size() - count).join(QLatin1Char('/'));
    };
    QStringList labels = names;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QList<qsizetype> same;
        for (qsizetype j = 0; j < paths.size(); ++j)
            if (names[j] == names[i])
                same.append(j);
        if (same.size() < 2)
            continue;
        // The fewest folder names that no other file of the name ends in the same way.
        const auto last = [&folders](qsizetype k, qsizetype count) {
            // The other folder may be shorter than count; it is then compared whole.
            return folders[k].mid(std::max<qsizetype>(0, folders[k].size() - count));
        };
        // For /home/a/fonts and /home/b/fonts, one name gives "fonts" twice, so count rises to 2
        // and the labels end in (a/fonts) and (b/fonts). The loop also stops at the whole folder,
        // which ends the search when the same path is listed twice.
        qsizetype count = 1;
        while (count < folders[i].size() && std::any_of(same.begin(), same.end(), [&](qsizetype j) {
            return j != i && last(j, count) == last(i, count);
        }))
            ++count;
        labels[i] = names[i] + QStringLiteral(" (") + tail(i, count) + QLatin1Char(')');
    }
    return labels;
}

void RecentFiles::Store(const QStringList &files)
{
    QSettings settings;
    settings.setValue(Key, files);
}

} // namespace vesk
