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

} // namespace vesk
