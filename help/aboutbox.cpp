/*
 * Builds a small dialog of fixed size by absolute coordinates, with no layout. The constructor
 * creates the child widgets, then names, places and fills them one after the other, while
 * paintEvent draws the separator that no widget provides. ShowAbout is the way in: it creates the
 * dialog and holds the caller until the user closes it.
 */
#include "aboutbox.h"

#include "appicon.h"
#include "appinfo.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace vesk {

namespace {

QFont SansFont(qreal pointSize)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    // Where the family is not installed, the hint makes Qt pick another sans serif face.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    return font;
}

void MakeBlack(QLabel *label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
}

} // namespace

frmAbout::frmAbout(QWidget *owner)
    : QDialog(owner,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
            | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_picIcon(new QLabel(this))
    , m_lblTitle(new QLabel(this))
    , m_lblVersion(new QLabel(this))
    , m_lblDisclaimer(new QLabel(this))
    , m_cmdOK(new QPushButton(QStringLiteral("OK"), this))
{
    const QString title = QString::fromLatin1(AppTitle);
    setWindowTitle(QStringLiteral("About ") + title);
    setWindowIcon(AppIcon());
    // The children inherit this font; the title alone sets a larger one below.
    setFont(SansFont(8));
    setFixedSize(258, 153);

    m_picIcon->setObjectName(QStringLiteral("picIcon"));
    // Style and line width must be set before frameWidth is read: a panel of line width 2 has a
    // border of 2, which makes the box 32 + 4 = 36 pixels square.
    m_picIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_picIcon->setLineWidth(2);
    m_picIcon->setAlignment(Qt::AlignCenter);
    m_picIcon->setPixmap(AppIcon().pixmap(QSize(32, 32)));
    // The box fits itself to the picture.
    const int border = m_picIcon->frameWidth();
    m_picIcon->setGeometry(16, 16, 32 + 2 * border, 32 + 2 * border);

    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    m_lblTitle->setGeometry(70, 16, 170, 32);
    m_lblTitle->setFont(SansFont(13.5));
    m_lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblTitle->setText(title);
    MakeBlack(m_lblTitle);

    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblVersion->setGeometry(70, 52, 170, 15);
    m_lblVersion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblVersion->setText(QStringLiteral("Version %1.%2.%3")
                              .arg(VersionMajor)
                              .arg(VersionMinor)
                              .arg(VersionRevision));

    m_lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    m_lblDisclaimer->setGeometry(17, 109, 133, 55);
    m_lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblDisclaimer->setWordWrap(true);
    // The label runs past the bottom edge: the text must fit its top 44 pixels.
    m_lblDisclaimer->setText(
        QStringLiteral("Provided as is, with no warranty of any kind. Use at your own risk."));
    MakeBlack(m_lblDisclaimer);

    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setGeometry(169, 110, 84, 23);
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // Esc reaches QDialog, which rejects: the same closing as OK.
}

void frmAbout::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // The etched separator: white two pixels high under a grey line, each ending before x 253.
    QPainter painter(this);
    // A QRect made of two corner points includes both: rows 98 and 99 are white here, and row 97
    // alone is grey below.
    painter.fillRect(QRect(QPoint(7, 98), QPoint(252, 99)), QColor(255, 255, 255));
    painter.fillRect(QRect(QPoint(6, 97), QPoint(252, 97)), QColor(128, 128, 128));
}

void ShowAbout(QWidget *owner)
{
    auto *box = new frmAbout(owner);
    // The dialog is deleted once it closes, so box must not be used after exec returns.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->exec();
}

} // namespace vesk
