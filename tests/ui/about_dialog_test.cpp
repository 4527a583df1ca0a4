// The About window: its texts, its link, and that it leaves the main window alone.
#include "tests/support/temp_dir.h"
#include "tests/ui/fixture_captures.h"
#include "tests/ui/program_under_test.h"
#include "ui/main_window/about_dialog.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QUrl>

using namespace orvex;
using namespace orvex::test;

// Stands in for the browser: keeps the addresses it is asked to open.
class BrowserStandIn : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by the name "open", so it must stay a slot taking one QUrl.
    void open(const QUrl& url) { opened << url; }
};

// QtTest runs the private slots as tests, and the one ending in _data supplies the rows for its
// namesake. Each test starts its own program, so none depends on what another left open.
class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void controlsStandWhereTheyBelong_data();
    void controlsStandWhereTheyBelong();
    void aboutLeavesTheMainWindowUnchanged();
    void linkOpensTheAuthorsPage();
};

void TestAboutDialog::controlsStandWhereTheyBelong_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    // Panel1 is checked by its colour, not its text, so its last column stays empty and is not
    // compared. For StaticText1 the empty text is a real expectation.
    QTest::newRow("Panel1") << QStringLiteral("Panel1") << QRect(16, 16, 321, 113) << QString();
    QTest::newRow("StaticText3") << QStringLiteral("StaticText3") << QRect(112, 24, 101, 17)
                                 << QStringLiteral("V 1.2      23-04-2022");
    QTest::newRow("StaticText1") << QStringLiteral("StaticText1") << QRect(88, 48, 145, 17) << QString();
    QTest::newRow("StaticText2") << QStringLiteral("StaticText2") << QRect(96, 72, 136, 17)
                                 << QStringLiteral("orvex.example.org");
}

void TestAboutDialog::controlsStandWhereTheyBelong()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    // Declared before the program, so the folder is removed only after the program is gone; the
    // other tests keep this order too.
    const TempDir dir;
    ProgramUnderTest program(dir.path());
    program.choose(QStringLiteral("About1"));
    ui::AboutDialog& about = program.program().aboutDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&about));

    QCOMPARE(about.objectName(), QStringLiteral("Form2"));
    QCOMPARE(about.windowTitle(), QStringLiteral(" About"));
    QCOMPARE(about.size(), QSize(352, 145));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    auto* control = about.findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), geometry);
    // The cast picks the check: a label is compared by its text, any other control by a white
    // background.
    if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), text);
    else
        QCOMPARE(control->palette().color(QPalette::Window), QColor(Qt::white));
}

void TestAboutDialog::aboutLeavesTheMainWindowUnchanged()
{
    const TempDir dir;
    // Two records, so that End and Home have different frames to move between.
    const std::string path = dir.write("pass.kss", SatelliteRecord(kTrxPayload) + SatelliteRecord(kObcPayload));
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(path));
    QTest::keyClick(&program.mainWindow(), Qt::Key_End);
    // Taken after End, so a return to the first frame on opening About would show up as a
    // difference.
    const QStringList before = program.display();

    program.choose(QStringLiteral("About1"));

    QVERIFY(QTest::qWaitForWindowExposed(&program.program().aboutDialog()));
    QVERIFY(!program.program().aboutDialog().isModal());
    QCOMPARE(program.display(), before);
    // The main window still answers while About is open.
    QTest::keyClick(&program.mainWindow(), Qt::Key_Home);
    // contains() on a string list needs an entry equal to this text, so "frame number: 12" would
    // not pass.
    QVERIFY(program.display().contains(QStringLiteral("frame number: 1")));
}

void TestAboutDialog::linkOpensTheAuthorsPage()
{
    const TempDir dir;
    ProgramUnderTest program(dir.path());
    BrowserStandIn browser;
    // The handler applies to the whole process and to https addresses only; while it is set, a
    // click on the link reaches browser instead of the desktop's own browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    program.choose(QStringLiteral("About1"));
    QVERIFY(QTest::qWaitForWindowExposed(&program.program().aboutDialog()));
    auto* link = program.program().aboutDialog().findChild<QLabel*>(QStringLiteral("StaticText2"));

    QTest::mouseClick(link, Qt::LeftButton);

    // Taken back before the comparisons, because a failed one returns at once and would skip this
    // call.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // Comparing whole lists also checks that one click opens exactly one address.
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(QString::fromLatin1(ui::kAuthorWebAddress))});
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(link->font().underline());
}

// Supplies main() with the application object that widgets need. The .moc file is included below
// because the Q_OBJECT classes are defined in this source file, not in a header.
QTEST_MAIN(TestAboutDialog)
#include "about_dialog_test.moc"
