#include "ui/station/run_dialog.h"

#include "archive/archive.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace orvex::ui {

void LayOutRun(QDialog& dialog, const RunWidgets& widgets)
{
    widgets.target->setObjectName(QStringLiteral("target"));
    widgets.target->setWordWrap(true);
    widgets.current->setObjectName(QStringLiteral("current"));
    widgets.current->setWordWrap(true);
    widgets.progress->setObjectName(QStringLiteral("progress"));
    widgets.summary->setObjectName(QStringLiteral("summary"));
    widgets.summary->setWordWrap(true);
    widgets.summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    widgets.summary->setMinimumWidth(520);
    widgets.buttons->setObjectName(QStringLiteral("buttons"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(widgets.target);
    layout->addWidget(widgets.current);
    layout->addWidget(widgets.progress);
    layout->addWidget(widgets.summary, 1);
    layout->addWidget(widgets.buttons);
    QObject::connect(widgets.buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
}

void ShowRunEnd(QDialog& dialog, const RunWidgets& widgets, const QString& state, const QString& summary)
{
    widgets.current->setText(state);
    widgets.summary->setText(summary);
    widgets.buttons->setStandardButtons(QDialogButtonBox::Close);
    widgets.buttons->setObjectName(QStringLiteral("buttons"));
    dialog.adjustSize();
}

QString RunArchiveName(const QString& archive)
{
    if (archive.isEmpty())
        return QStringLiteral("the default archive");
    return QDir::toNativeSeparators(QString::fromStdString(archive::MaskPassword(archive.toStdString())));
}

} // namespace orvex::ui
