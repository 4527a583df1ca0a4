// The Telemetry window on a small screen: it fits, opens wholly on it, and a long message in it
// never makes it wider. The offscreen platform is given a screen of 800×480 pixels.
#include "archive/archive.h"
#include "tests/ui/fixture_captures.h"
#include "tests/ui/telemetry_archive.h"
#include "tests/ui/telemetry_fixture.h"
#include "ui/elided_label.h"
#include "ui/telemetry/source_bar.h"
#include "ui/telemetry/telemetry_settings.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace orvex;
using namespace orvex::test;

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 480;

QRect Available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A folder path of about 400 characters under dir (SQLite opens paths of up to 512 bytes).
std::string DeepFolder(const TempDir& dir)
{
    std::filesystem::path folder(dir.path());
    for (int i = 0; i < 4; ++i)
        folder /= std::string(90, static_cast<char>('a' + i));
    std::filesystem::create_directories(folder);
    return folder.string();
}

} // namespace

class TestTelemetryScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void windowOpensWhollyOnTheScreen_data();
    void windowOpensWhollyOnTheScreen();
    void longMessageNeverWidensTheWindow_data();
    void longMessageNeverWidensTheWindow();
};

void TestTelemetryScreen::init()
{
    StoreArchiveLocation(std::string());
    ui::StoreTelemetrySettings({});
}

void TestTelemetryScreen::windowOpensWhollyOnTheScreen_data()
{
    QTest::addColumn<QRect>("remembered"); // the place and size of the last run; null for none
    QTest::newRow("the first time") << QRect();
    QTest::newRow("remembered from a larger screen") << QRect(900, 500, 1500, 1000);
    QTest::newRow("remembered partly off this screen") << QRect(600, 300, 500, 300);
}

void TestTelemetryScreen::windowOpensWhollyOnTheScreen()
{
    QFETCH(QRect, remembered);
    QCOMPARE(Available().size(), QSize(kScreenWidth, kScreenHeight));
    if (!remembered.isNull()) {
        QWidget earlier;
        earlier.setGeometry(remembered);
        ui::TelemetrySettings settings = ui::LoadTelemetrySettings();
        settings.geometry = earlier.saveGeometry();
        ui::StoreTelemetrySettings(settings);
    }
    TelemetryUnderTest telemetry(MixedCapture());
    ui::TelemetryWindow& window = telemetry.window();
    QTRY_VERIFY2(Available().contains(window.frameGeometry()),
        qPrintable(QStringLiteral("%1,%2 %3×%4")
                       .arg(window.frameGeometry().x())
                       .arg(window.frameGeometry().y())
                       .arg(window.frameGeometry().width())
                       .arg(window.frameGeometry().height())));
    QVERIFY(window.minimumSize().width() <= kScreenWidth && window.minimumSize().height() <= kScreenHeight);
    // Nor can it be made larger than the screen.
    window.resize(2000, 2000);
    QVERIFY(window.width() <= kScreenWidth && window.height() <= kScreenHeight);
}

void TestTelemetryScreen::longMessageNeverWidensTheWindow_data()
{
    QTest::addColumn<bool>("readable"); // an archive that can be read, or a file that is none
    QTest::newRow("an archive error naming a long path") << false;
    QTest::newRow("the long path of an archive") << true;
}

void TestTelemetryScreen::longMessageNeverWidensTheWindow()
{
    QFETCH(bool, readable);
    const TempDir dir;
    const std::string path = DeepFolder(dir) + "/archive.sqlite";
    if (readable) {
        archive::Archive filled(path);
        filled.importCapture(dir.write("one.kss", MixedCapture()), "DL1ABC");
    } else {
        std::ofstream(path, std::ios::binary) << std::string("SQLite format 3\0", 16) << std::string(4080, 'x');
    }
    StoreArchiveLocation(path);
    TelemetryUnderTest telemetry(MixedCapture());
    ui::TelemetryWindow& window = telemetry.window();
    QTRY_VERIFY(Available().contains(window.frameGeometry()));
    const QRect before = window.frameGeometry();

    ShowArchive(window);
    auto* state = window.findChild<ui::ElidedLabel*>(QStringLiteral("archiveState"));
    QVERIFY(state != nullptr);
    QVERIFY2(state->text().startsWith(readable ? QString::fromStdString(path)
                                               : QStringLiteral("archive '%1'").arg(QString::fromStdString(path))),
        qPrintable(state->text()));
    // Shown shortened, whole on hovering, and the window is as it was.
    QVERIFY(state->shownText() != state->text());
    QVERIFY(state->shownText().contains(QStringLiteral("…")));
    QVERIFY(state->fontMetrics().horizontalAdvance(state->shownText()) <= state->width());
    QCOMPARE(window.frameGeometry(), before);
    // The text asks for no more room than a short one.
    const int least = window.minimumSizeHint().width();
    state->setText(QStringLiteral("x"));
    QCOMPARE(window.minimumSizeHint().width(), least);
    // An error is said there only, with no box as well.
    QCOMPARE(telemetry.messages().recorded(), QStringList{});
}

int main(int argc, char** argv)
{
    const TempDir config;
    const std::string screens = config.write("screens.json",
        "{\"screens\": [{\"name\": \"small\", \"x\": 0, \"y\": 0, \"width\": " + std::to_string(kScreenWidth)
            + ", \"height\": " + std::to_string(kScreenHeight)
            + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(screens));
    QApplication application(argc, argv);
    TestTelemetryScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "telemetry_screen_test.moc"
