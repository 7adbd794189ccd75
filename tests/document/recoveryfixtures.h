#pragma once

// Helpers of the recovery tests: what a folder of copies holds, and the files an editor leaves
// when it is killed.

#include "recoverycopy.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Sorted by code unit, as Sorted sorts what a test expects.
inline QStringList FolderEntries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

inline QStringList Sorted(QStringList names)
{
    names.sort();
    return names;
}

inline bool WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray EncodedCopy(const vesk::RecoveryCopy &copy)
{
    const std::vector<std::uint8_t> bytes = vesk::EncodeRecoveryCopy(copy);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// The copy in a file, when the file holds a whole one.
inline std::optional<vesk::RecoveryCopy> CopyIn(const QString &path)
{
    const QByteArray bytes = ReadFileBytes(path);
    vesk::RecoveryCopy copy;
    if (vesk::DecodeRecoveryCopy({ reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                     std::size_t(bytes.size()) },
            copy)
        != vesk::RecoveryRead::Good)
        return std::nullopt;
    return copy;
}

// What a killed editor leaves: its lock file, which no one holds any more, and its copy (when
// copy is given; raw bytes when `bytes` is given instead).
inline bool LeaveDeadEditor(const QString &folder, const QString &id,
    const std::optional<vesk::RecoveryCopy> &copy, const QByteArray &bytes = {})
{
    if (!QDir().mkpath(folder) || !WriteFileBytes(folder + "/" + id + ".lock", {}))
        return false;
    if (copy)
        return WriteFileBytes(folder + "/" + id + ".recovery", EncodedCopy(*copy));
    if (!bytes.isNull())
        return WriteFileBytes(folder + "/" + id + ".recovery", bytes);
    return true;
}

// A small font with one inked, defined glyph, told apart by `seed`.
inline vesk::RecoveryCopy SmallCopy(int seed, std::int64_t savedAt, const std::string &fileName)
{
    vesk::RecoveryCopy c;
    c.font = vesk::BitmapFont(8, 8);
    const std::uint8_t glyph[8]
        = { std::uint8_t(seed), 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, std::uint8_t(~seed) };
    c.font.SetGlyphBytes(0x41, glyph);
    c.font.Define(0x41);
    c.fileName = fileName;
    c.savedAt = savedAt;
    return c;
}
