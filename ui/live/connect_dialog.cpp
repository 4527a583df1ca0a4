/*
 * Asks for the host, port and log file of a connection. ConnectPrompt::execute() records what it
 * offers, then returns a queued answer if there is one; otherwise it runs a ConnectDialog and
 * reads its settings() once accepted. In the dialog, a change to the host, the log path or the log
 * checkbox runs updateState(), which decides whether Connect can be pressed.
 */
#include "ui/live/connect_dialog.h"

#include "ui/file_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace orvex::ui {

ConnectDialog::ConnectDialog(const ConnectSettings& initial, LogFileDialog& logFileDialog, QWidget* parent)
    : QDialog(parent)
    , m_logFileDialog(logFileDialog)
    , m_host(new QLineEdit(initial.host, this))
    , m_port(new QSpinBox(this))
    , m_logging(new QCheckBox(QStringLiteral("&Log to:"), this))
    , m_logPath(new QLineEdit(initial.logPath, this))
    , m_browse(new QPushButton(QStringLiteral("&Browse…"), this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("connectDialog"));
    setWindowTitle(QStringLiteral("Connect to modem"));
    m_host->setObjectName(QStringLiteral("host"));
    m_port->setObjectName(QStringLiteral("port"));
    // Set before the value: a spin box starts with the range 0 to 99 and would clamp port 8001 to
    // 99. The limits also keep the cast to quint16 in settings() lossless.
    m_port->setRange(1, 65535);
    m_port->setValue(initial.port);
    m_logging->setObjectName(QStringLiteral("logging"));
    m_logging->setChecked(initial.logging);
    m_logPath->setObjectName(QStringLiteral("logPath"));
    m_logPath->setMinimumWidth(320);
    m_browse->setObjectName(QStringLiteral("browse"));
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Connect"));

    auto* logRow = new QHBoxLayout;
    logRow->addWidget(m_logPath, 1);
    logRow->addWidget(m_browse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Host:"), m_host);
    form->addRow(QStringLiteral("&Port:"), m_port);
    form->addRow(m_logging, logRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, &ConnectDialog::browse);
    connect(m_host, &QLineEdit::textChanged, this, &ConnectDialog::updateState);
    connect(m_logPath, &QLineEdit::textChanged, this, &ConnectDialog::updateState);
    connect(m_logging, &QCheckBox::toggled, this, &ConnectDialog::updateState);
    // The initial values were set before the signals were connected, so the first state has to be
    // computed here.
    updateState();
}

ConnectSettings ConnectDialog::settings() const
{
    ConnectSettings settings;
    settings.host = m_host->text().trimmed();
    settings.port = static_cast<quint16>(m_port->value());
    settings.logging = m_logging->isChecked();
    settings.logPath = m_logPath->text();
    return settings;
}

void ConnectDialog::browse()
{
    // A cancel leaves the typed path alone; a chosen one raises textChanged when it differs, which
    // updates the Connect button.
    if (const std::optional<QString> chosen = m_logFileDialog.execute(this, m_logPath->text()))
        m_logPath->setText(*chosen);
}

// Connecting needs a host, and a log file unless nothing is logged.
void ConnectDialog::updateState()
{
    m_logPath->setEnabled(m_logging->isChecked());
    m_browse->setEnabled(m_logging->isChecked());
    // Blanks alone count as empty: a host of two spaces keeps Connect disabled, while an empty log
    // path does so only with logging checked.
    const bool complete
        = !m_host->text().trimmed().isEmpty() && (!m_logging->isChecked() || !m_logPath->text().trimmed().isEmpty());
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(complete);
}

ConnectPrompt::ConnectPrompt(QObject* parent)
    : QObject(parent)
    , m_logFileDialog(new LogFileDialog(this))
{
    setObjectName(QStringLiteral("connectPrompt"));
}

std::optional<ConnectSettings> ConnectPrompt::execute(QWidget* parent, const ConnectSettings& initial)
{
    m_lastOffered = initial;
    // The outer optional says whether an answer was queued, the inner one is that answer: a queued
    // cancel is a filled outer around an empty inner, and returns nothing without opening the
    // dialog.
    if (std::optional<std::optional<ConnectSettings>> answer = take())
        return *answer;
    ConnectDialog dialog(initial, *m_logFileDialog, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.settings();
}

} // namespace orvex::ui
