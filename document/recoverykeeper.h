#pragma once

#include "recoveryfolder.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vesk {

class Document;

// Keeps a recovery copy of the open font while it has unsaved changes: the copy follows every
// change within the delay (never while a stroke is open), is taken in memory on this thread and
// written on another through the safe replace, owner-only. It goes when the font is no longer
// modified (saved, New, Open, undone to the saved state) and at a normal exit.
class RecoveryKeeper : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultDelayMs = 5000;

    // The write of a copy's bytes to its path, off the window's thread; true when written, else
    // the reason is set.
    using CopyWriter = std::function<bool(
        const std::string &path, std::span<const std::uint8_t>, std::string &reason)>;

    RecoveryKeeper(Document &document, const QString &folder, int delayMs = DefaultDelayMs,
        QObject *parent = nullptr);
    ~RecoveryKeeper() override;

    RecoveryFolder &Folder() { return m_folder; }
    // The copies of editors that no longer run, newest first (see RecoveryFolder).
    std::vector<RecoveryClaim> ClaimOrphans(OrphanReport *report = nullptr)
    {
        return m_folder.ClaimOrphans(report);
    }
    // The claimed copy becomes the open font's copy: the open font must already be the claim's,
    // and modified.
    bool Adopt(RecoveryClaim &claim);

    // The write the keeper makes unless told otherwise: owner-only, whole or not at all, through
    // no link (WriteRecoveryFile).
    static bool WriteCopyFile(
        const std::string &path, std::span<const std::uint8_t> bytes, std::string &reason);
    void SetWriter(CopyWriter writer) { m_writer = std::move(writer); }
    // Blocks until a write under way has ended.
    void WaitForWrite() { m_pool.waitForDone(); }
    bool WriteUnderWay() const { return m_writing; }

signals:
    // The font was just taken for a copy, which is now being written.
    void CopyStarted();
    void CopyWritten(bool ok);
    // Copies stopped being written (the folder cannot be used, the disk is full, the font is
    // too large for one): said once, until they are written again.
    void CopiesFailing(const QString &reason);
    void CopiesWrittenAgain();

private:
    void Changed();
    void Due();
    void StartWrite();
    void WriteEnded(std::uint64_t generation, bool ok, const std::string &reason);
    void Failing(const std::string &reason);
    void Discard();

    Document &m_document;
    RecoveryFolder m_folder;
    int m_delayMs;
    QTimer m_timer;
    QThreadPool m_pool;
    CopyWriter m_writer;
    std::uint64_t m_generation = 0;
    bool m_writing = false;
    bool m_writeAgain = false; // a copy fell due while one was being written
    bool m_waitingForStroke = false;
    bool m_mayHaveCopy = false;
    bool m_failing = false; // the last copy was not written, and the user was told
};

} // namespace vesk
