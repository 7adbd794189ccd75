#pragma once

// Helpers of the recovery tests: what a folder of copies holds, and the files an editor leaves
// when it is killed.

#include "../font/fontfixtures.h"
#include "recoverycopy.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstring>
#include <optional>
#include <string>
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

inline QByteArray EncodedCopy(const vesk::RecoveryCopy &copy)
{
    const std::vector<std::uint8_t> bytes = vesk::EncodeRecoveryCopy(copy);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// The copy in a file, when the file holds a whole one.
inline std::optional<vesk::RecoveryCopy> CopyIn(const QString &path)
{
    const QByteArray bytes = ReadBytes(path);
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
    if (!QDir().mkpath(folder) || !WriteBytes(folder + "/" + id + ".lock", {}))
        return false;
    if (copy)
        return WriteBytes(folder + "/" + id + ".recovery", EncodedCopy(*copy));
    if (!bytes.isNull())
        return WriteBytes(folder + "/" + id + ".recovery", bytes);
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

inline std::uint64_t Fnv(
    const void *data, std::size_t size, std::uint64_t hash = 14695981039346656037ull)
{
    const auto *p = static_cast<const unsigned char *>(data);
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

// What a user would see or save of a document, hashed through the model's own accessors, so
// that two documents compare without the recovery copy's own encoding.
inline std::uint64_t DocumentHash(const vesk::BitmapFont &font, const std::string &fileName)
{
    std::uint64_t h = Fnv(fileName.data(), fileName.size());
    const auto add = [&h](std::uint64_t v) { h = Fnv(&v, sizeof v, h); };
    add(std::uint64_t(font.Width()));
    add(std::uint64_t(font.Height()));
    add(std::uint64_t(font.Meaning()));
    for (const char32_t code : font.Codes()) {
        add(code);
        add(std::uint64_t(font.Advance(code)));
        add(font.IsDefined(code) ? 1 : 0);
        const auto bytes = font.GlyphBytes(code);
        h = Fnv(bytes.data(), bytes.size(), h);
    }
    add(font.HasUnicodeTable() ? 1 : 0);
    for (const auto &[code, entries] : font.UnicodeTable()) {
        add(code);
        for (const vesk::UnicodeEntry &e : entries) {
            add(e.sequence ? 1 : 0);
            add(e.points.size());
            h = Fnv(e.points.data(), e.points.size() * sizeof(char32_t), h);
        }
    }
    const vesk::SourceInfo &s = font.Source();
    h = Fnv(s.format.data(), s.format.size(), h);
    add(s.gzip ? 1 : 0);
    return h;
}
