/*
 * Shows the about box and makes one of its labels act as a web link. The constructor styles the
 * label and installs the dialog as its event filter; a left-button release there runs
 * openAuthorsPage(), which hands the address to the desktop.
 */
#include "ui/main_window/about_dialog.h"

#include "ui/main_window/fixed_dialog.h"
#include "ui_about_dialog.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace orvex::ui {

namespace {

constexpr QSize kAboutClientSize(352, 145);

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<::Ui::AboutDialog>())
{
    m_ui->setupUi(this);
    SetUpFixedDialog(*this, kAboutClientSize);

    QPalette white = m_ui->Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_ui->Panel1->setPalette(white);

    QLabel* link = m_ui->StaticText2;
    // Shows only the host part, while a click opens the full address.
    link->setText(QUrl(QString::fromLatin1(kAuthorWebAddress)).host());
    QFont linkFont = link->font();
    linkFont.setUnderline(true);
    link->setFont(linkFont);
    QPalette blue = link->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(blue);
    link->setCursor(Qt::PointingHandCursor);
    link->installEventFilter(this);
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::openAuthorsPage()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kAuthorWebAddress)));
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, since only a mouse event may be read as a QMouseEvent.
    if (watched == m_ui->StaticText2 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openAuthorsPage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace orvex::ui
