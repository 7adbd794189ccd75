#pragma once

#include <QStringList>

namespace vesk {

// The fonts last opened or saved, newest first, kept in the program's settings between runs.
class RecentFiles
{
public:
    static constexpr int MaxCount = 8;

    QStringList Files() const;
    // Puts the file at the top, once, dropping the oldest beyond MaxCount.
    void Add(const QString &path);
    void Remove(const QString &path);
    void Clear();

private:
    void Store(const QStringList &files);
};

// The menu's text for each file of the list: its name, and where several files share a name, as
// much of the end of each one's folder as tells them apart ("font.psf (a/fonts)"); the whole
// folder when that is all of it.
QStringList RecentFileLabels(const QStringList &paths);

} // namespace vesk
