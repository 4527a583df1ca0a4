#include "tests/ui/station_fixture.h"

#include "station/settings_store.h"
#include "station/station_settings.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/fixture_captures.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace orvex::test {

namespace {

TempDir& SettingsHome()
{
    static TempDir home;
    return home;
}

} // namespace

void UseOwnSettings()
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(SettingsHome().path()));
}

std::string UseOwnTokenFolder()
{
    static TempDir config;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
    return config.path() + "/orvex/satnogs-db-token";
}

void ClearSettings()
{
    QSettings store = station::SettingsStore();
    store.clear();
    store.sync();
}

bool StoredSettingsExist()
{
    return station::SettingsStore().childGroups().contains(QStringLiteral("station"));
}

QString SettingsFileText()
{
    QFile file(station::SettingsStore().fileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void StoreArchiveSettings(const std::string& archive, const QString& callSign)
{
    station::StationSettings settings = station::LoadStationSettings();
    settings.archive = QString::fromStdString(archive);
    settings.callSign = callSign;
    station::StoreStationSettings(settings);
}

std::string BeaconPayload(int beacon)
{
    return "OBC,12," + std::to_string(3600 + beacon * 60) + "," + std::to_string(4000 + beacon)
        + ",2100,2200,2300,2400,2500,2600,300,1,2,3,86400,ABCD";
}

std::string BeaconCapture(std::uint64_t start, int count, int first, std::int64_t clockOffsetMs)
{
    std::string capture;
    for (int i = 0; i < count; ++i) {
        const int beacon = first + i;
        const std::string payload = BeaconPayload(beacon);
        const std::uint64_t time = start + static_cast<std::uint64_t>(i) * 60000;
        capture += kiss::RawTimeRecord(static_cast<std::uint64_t>(static_cast<std::int64_t>(time) + clockOffsetMs));
        capture += SatelliteRecord(payload);
        capture += OtherStationRecord();
    }
    return capture;
}

QString RunToEnd(ui::RunDialog& dialog)
{
    constexpr int kWaitMs = 60000;
    dialog.show();
    dialog.start();
    if (!QTest::qWaitFor([&] { return !dialog.isRunning(); }, kWaitMs))
        return QStringLiteral("(still running)");
    return dialog.summary();
}

void CancelAsUser(QDialog& dialog, const QString& how)
{
    if (how == QLatin1String("Cancel"))
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    else if (how == QLatin1String("Escape"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else if (how == QLatin1String("close"))
        dialog.close();
    else
        qFatal("no way to cancel named %s", qPrintable(how));
}

void AddCancelRows()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << QStringLiteral("Cancel");
    QTest::newRow("Escape") << QStringLiteral("Escape");
    QTest::newRow("the window closed") << QStringLiteral("close");
}

QString Shown(const QWidget& dialog, const QString& label)
{
    return dialog.findChild<QLabel*>(label)->text();
}

StationDialogUnderTest::StationDialogUnderTest()
    : dialog(station::LoadStationSettings(), files)
{
    dialog.show();
}

void StationDialogUnderTest::type(const QString& field, const QString& text)
{
    auto* edit = control<QLineEdit>(field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

QString StationDialogUnderTest::text(const QString& field)
{
    return control<QLineEdit>(field)->text();
}

void StationDialogUnderTest::click(const QString& button)
{
    // On the box or circle: a button in a form is wider than what it draws.
    auto* clicked = control<QAbstractButton>(button);
    QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(8, clicked->height() / 2));
}

void StationDialogUnderTest::pressOk()
{
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

QString StationDialogUnderTest::problem()
{
    auto* label = control<QLabel>(QStringLiteral("problem"));
    return label->isVisible() ? label->text() : QString();
}

} // namespace orvex::test
