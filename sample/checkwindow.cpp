/*
 * Keeps a list of the font's problems in step with the document. Signals from the document only
 * note what changed and start a timer; when it fires, Refresh has the checker look at the noted
 * codes or at the whole font, and rebuilds the list if its texts differ. Each row about a glyph
 * carries the code, which a double-click sends on as CharacterChosen.
 */
#include "checkwindow.h"

#include "checklist.h"
#include "document.h"
#include "windowplaces.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Binds references into the shared places, so what is remembered on closing outlives the window.
PlaceEntry CheckPlace(WindowPlaces &places)
{
    return { places.CheckLeft, places.CheckTop, places.CheckPlaced };
}

} // namespace

CheckWindow::CheckWindow(Document &document, WindowPlaces &places, QWidget *owner)
    : QWidget(
        owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_document(document)
    , m_places(places)
{
    setObjectName(QStringLiteral("frmCheck"));
    setWindowTitle(QStringLiteral("Check Font"));
    setAttribute(Qt::WA_DeleteOnClose);

    lstFindings = new QListWidget(this);
    lstFindings->setObjectName(QStringLiteral("lstFindings"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lstFindings);
    resize(420, 240);

    m_pending.setSingleShot(true);
    // A zero interval fires once the waiting events are handled. Starting the timer again before
    // that does not add a second check.
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, &CheckWindow::Refresh);
    // m_replaced starts out true, so this first check takes the whole font through Reset before
    // Update is used.
    Refresh();

    connect(lstFindings, &QListWidget::itemDoubleClicked, this, &CheckWindow::RowChosen);
    connect(&m_document, &Document::GlyphsChanged, this,
        [this](const GlyphChange &change) { GlyphsChanged(change.codes); });
    connect(&m_document, &Document::FontReplaced, this, [this] {
        m_replaced = true;
        m_changed.clear();
        m_pending.start();
    });
}

void CheckWindow::ShowBeside(const QWidget &mainWindow, const std::vector<QRect> &keepClear)
{
    ShowAtPlace(*this, CheckPlace(m_places), mainWindow, Beside::Below, keepClear);
}

void CheckWindow::GlyphsChanged(std::span<const char32_t> codes)
{
    // After a replacement the whole font is checked anyway, so single codes need not be gathered.
    if (!m_replaced)
        m_changed.insert(m_changed.end(), codes.begin(), codes.end());
    m_pending.start();
}

void CheckWindow::Refresh()
{
    // A direct call does the work of a waiting one, which would otherwise run again with nothing
    // changed.
    m_pending.stop();
    if (m_replaced)
        m_checker.Reset(m_document.Font());
    else
        m_checker.Update(m_changed);
    m_replaced = false;
    m_changed.clear();
    const std::vector<CheckRow> rows = CheckRows(m_checker.Findings());
    // The same findings again leave the list, its selection and its scrolling alone.
    bool same = lstFindings->count() == int(rows.size());
    for (int i = 0; same && i < lstFindings->count(); ++i)
        same = lstFindings->item(i)->text() == rows[std::size_t(i)].text;
    if (same)
        return;
    // The text is copied because clear() deletes the item; the row with the same text becomes
    // current again below.
    const QListWidgetItem *current = lstFindings->currentItem();
    const QString currentText = current ? current->text() : QString();
    lstFindings->clear();
    for (const CheckRow &row : rows) {
        auto *item = new QListWidgetItem(row.text, lstFindings);
        // A row without a code gets no data, so RowChosen reads an invalid QVariant and emits
        // nothing.
        if (row.code)
            item->setData(Qt::UserRole, uint(*row.code));
        else
            item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
        if (row.text == currentText)
            lstFindings->setCurrentItem(item);
    }
}

void CheckWindow::RowChosen(QListWidgetItem *item)
{
    const QVariant code = item->data(Qt::UserRole);
    if (code.isValid())
        emit CharacterChosen(char32_t(code.toUInt()));
}

void CheckWindow::closeEvent(QCloseEvent *event)
{
    // The place is read while the window still exists; once the event is accepted,
    // WA_DeleteOnClose has it deleted.
    RememberPlace(*this, CheckPlace(m_places));
    event->accept();
}

} // namespace vesk
