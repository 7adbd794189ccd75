#include "recentfiles.h"

#include <QFileInfo>
#include <QSettings>

namespace vesk {

namespace {

const QString Key = QStringLiteral("recentFiles");

QString Canonical(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

QStringList RecentFiles::Files() const
{
    QStringList files = QSettings().value(Key).toStringList();
    files.removeAll(QString());
    files.removeDuplicates();
    return files.mid(0, MaxCount);
}

void RecentFiles::Add(const QString &path)
{
    QStringList files = Files();
    const QString file = Canonical(path);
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

void RecentFiles::Store(const QStringList &files)
{
    QSettings settings;
    settings.setValue(Key, files);
}

} // namespace vesk
