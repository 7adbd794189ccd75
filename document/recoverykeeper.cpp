#include "recoverykeeper.h"

#include "document.h"

#include <QDateTime>
#include <QFile>
#include <QMetaObject>

namespace vesk {

RecoveryKeeper::RecoveryKeeper(
    Document &document, const QString &folder, int delayMs, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_folder(folder)
    , m_delayMs(delayMs)
    , m_writer(&RecoveryKeeper::WriteCopyFile)
{
    if (!m_folder.IsUsable())
        qWarning("No recovery copies: %s", m_folder.Problem().c_str());
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryKeeper::Due);
    // One write at a time, in the order the copies were taken.
    m_pool.setMaxThreadCount(1);

    // Every change of the font is a step of its history, and so is the end of a stroke.
    connect(&document, &Document::HistoryChanged, this, [this] {
        if (m_waitingForStroke && !m_document.StrokeOpen()) {
            m_waitingForStroke = false;
            m_timer.start(0);
        }
        Changed();
    });
}

RecoveryKeeper::~RecoveryKeeper()
{
    // The write under way ends before the folder removes the copy it would leave.
    m_timer.stop();
    m_pool.waitForDone();
}

bool RecoveryKeeper::WriteCopyFile(
    const std::string &path, std::span<const std::uint8_t> bytes, std::string &reason)
{
    return WriteRecoveryFile(path, bytes, reason);
}

void RecoveryKeeper::Changed()
{
    if (!m_document.IsModified()) {
        Discard();
        return;
    }
    // Not restarted by later changes, so that steady drawing is still copied every delay.
    if (!m_timer.isActive() && !m_waitingForStroke)
        m_timer.start(m_delayMs);
}

void RecoveryKeeper::Due()
{
    if (!m_document.IsModified() || !m_document.HasFont())
        return;
    if (!m_folder.IsUsable()) {
        Failing(m_folder.Problem());
        return;
    }
    if (m_document.StrokeOpen()) {
        m_waitingForStroke = true;
        return;
    }
    if (m_writing) {
        m_writeAgain = true;
        return;
    }
    StartWrite();
}

void RecoveryKeeper::StartWrite()
{
    m_writing = true;
    m_mayHaveCopy = true;
    RecoveryCopy copy{ m_document.Font(), m_document.FileName().toStdString(),
        QDateTime::currentMSecsSinceEpoch() };
    emit CopyStarted();
    m_pool.start([this, copy = std::move(copy), path = m_folder.CopyPath(), writer = m_writer,
                     generation = m_generation] {
        const std::vector<std::uint8_t> bytes = EncodeRecoveryCopy(copy);
        std::string reason;
        bool ok = false;
        // Never a copy that no start would read.
        if (bytes.size() > MaxRecoveryBytes)
            reason = "the font is larger than a copy can be (more than "
                + std::to_string(MaxRecoveryBytes >> 20) + " MiB)";
        else
            ok = writer(path, bytes, reason);
        QMetaObject::invokeMethod(
            this, [this, generation, ok, reason] { WriteEnded(generation, ok, reason); },
            Qt::QueuedConnection);
    });
}

void RecoveryKeeper::Failing(const std::string &reason)
{
    if (m_failing)
        return;
    m_failing = true;
    qWarning("Recovery copy not written: %s", reason.c_str());
    emit CopiesFailing(QString::fromLocal8Bit(reason.data(), qsizetype(reason.size())));
}

void RecoveryKeeper::WriteEnded(std::uint64_t generation, bool ok, const std::string &reason)
{
    if (generation != m_generation)
        return;
    m_writing = false;
    emit CopyWritten(ok);
    if (!ok) {
        Failing(reason);
    } else if (m_failing) {
        m_failing = false;
        emit CopiesWrittenAgain();
    }
    if (m_writeAgain) {
        m_writeAgain = false;
        Due();
    } else if (!ok && !m_timer.isActive()) {
        m_timer.start(m_delayMs);
    }
}

void RecoveryKeeper::Discard()
{
    m_timer.stop();
    m_waitingForStroke = false;
    m_writeAgain = false;
    if (!m_mayHaveCopy && !m_writing)
        return;
    // A write under way would put the copy back after it is removed.
    m_pool.waitForDone();
    ++m_generation;
    m_writing = false;
    m_mayHaveCopy = false;
    m_folder.RemoveCopy();
}

bool RecoveryKeeper::Adopt(RecoveryClaim &claim)
{
    m_pool.waitForDone();
    ++m_generation;
    m_writing = false;
    if (!m_folder.Adopt(claim))
        return false;
    m_mayHaveCopy = true;
    Changed();
    return true;
}

} // namespace vesk
