/*
 * Edits the station settings and the API token in one dialog and stores both when OK is pressed.
 * The constructor fills three groups from the initial settings and only then connects the fields
 * to updateState(). accept() does the storing: it takes a password out of the archive URI, has
 * problem() check the fields, writes or removes the token file and last stores what settings()
 * reads from the widgets. The first check comes with OK; from then on m_checking makes each change
 * check again. The token has a file of its own and is not part of settings().
 */
#include "ui/station/station_dialog.h"

#include "archive/archive.h"
#include "share/satnogs_token.h"
#include "station/maidenhead.h"
#include "station/field_checks.h"
#include "station/sharing_checks.h"
#include "ui/file_dialogs.h"
#include "ui/station/setting_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace orvex::ui {

namespace {

const QString kPasswordAdvice = QStringLiteral(
    "A password is never kept here: the settings file is plain text. Put it in ~/.pgpass, or in the file that "
    "PGPASSFILE names.");
// Built from kPasswordAdvice, which must stay defined above it: constants of one file are
// initialised in the order they stand.
const QString kPasswordRemoved = QStringLiteral("The password was taken out of the URI. ") + kPasswordAdvice;

// Degrees as typed into the fields: enough decimals for a metre.
QString DegreesText(std::optional<double> degrees)
{
    // 48.1375 becomes "48.13750" and then "48.1375"; 10 becomes "10.00000" and then "10", as the
    // pattern takes the point along with the zeros. No value gives an empty field.
    return degrees ? QString::number(*degrees, 'f', 5).remove(QRegularExpression(QStringLiteral("\\.?0+$")))
                   : QString();
}

QLineEdit* NamedEdit(const QString& name, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

StationDialog::StationDialog(const station::StationSettings& initial, ArchiveFileDialog& fileDialog, QWidget* parent)
    : QDialog(parent)
    , m_fileDialog(fileDialog)
    , m_problem(new QLabel(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("stationDialog"));
    setWindowTitle(QStringLiteral("Station"));
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #b00000"));
    m_problem->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(createStationGroup(initial));
    layout->addWidget(createArchiveGroup(initial));
    layout->addWidget(createSharingGroup(initial));
    layout->addWidget(m_problem);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &StationDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the groups are filled, so that setting their first texts does not call
    // updateState(); the call at the end sets the first state. findChildren() looks inside the
    // groups too, so a field added to one of them is covered without a line here.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textChanged, this, &StationDialog::updateState);
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::toggled, this, &StationDialog::updateState);
    updateState();
}

QWidget* StationDialog::createStationGroup(const station::StationSettings& initial)
{
    auto* group = new QGroupBox(QStringLiteral("Station"), this);
    m_callSign = NamedEdit(QStringLiteral("callSign"), initial.callSign, group);
    m_callSign->setPlaceholderText(QStringLiteral("e.g. DL1ABC"));
    m_latitude = NamedEdit(QStringLiteral("latitude"), DegreesText(initial.latitude), group);
    m_latitude->setPlaceholderText(QStringLiteral("degrees, north positive: 48.1375 or -33.4489"));
    m_longitude = NamedEdit(QStringLiteral("longitude"), DegreesText(initial.longitude), group);
    m_longitude->setPlaceholderText(QStringLiteral("degrees, east positive: 11.575 or -70.6693"));
    m_locator = NamedEdit(QStringLiteral("locator"), QString(), group);
    m_locator->setPlaceholderText(QStringLiteral("or a Maidenhead locator: JN58td"));
    m_locator->setMaxLength(8);
    if (initial.latitude && initial.longitude)
        m_locator->setText(station::LocatorOf({*initial.latitude, *initial.longitude}));
    // textEdited comes from the user's editing, not from setText(). The locator and the
    // coordinates can therefore fill each other in without calling each other back.
    connect(m_locator, &QLineEdit::textEdited, this, &StationDialog::locatorEdited);
    connect(m_latitude, &QLineEdit::textEdited, this, &StationDialog::positionEdited);
    connect(m_longitude, &QLineEdit::textEdited, this, &StationDialog::positionEdited);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("&Call sign:"), m_callSign);
    form->addRow(QStringLiteral("L&atitude:"), m_latitude);
    form->addRow(QStringLiteral("L&ongitude:"), m_longitude);
    form->addRow(QStringLiteral("&Locator:"), m_locator);
    return group;
}

QWidget* StationDialog::createArchiveGroup(const station::StationSettings& initial)
{
    auto* group = new QGroupBox(QStringLiteral("Archive"), this);
    const bool postgres = archive::IsPostgresUri(initial.archive.toStdString());
    m_archiveDefault
        = new QRadioButton(QStringLiteral("&Default: %1")
                               .arg(QDir::toNativeSeparators(QString::fromStdString(archive::DefaultArchivePath()))),
            group);
    m_archiveDefault->setObjectName(QStringLiteral("archiveDefault"));
    m_archiveFile = new QRadioButton(QStringLiteral("&SQLite file:"), group);
    m_archiveFile->setObjectName(QStringLiteral("archiveFile"));
    m_archivePath = NamedEdit(QStringLiteral("archivePath"), postgres ? QString() : initial.archive, group);
    m_browse = new QPushButton(QStringLiteral("&Browse…"), group);
    m_browse->setObjectName(QStringLiteral("archiveBrowse"));
    m_archivePostgres = new QRadioButton(QStringLiteral("&PostgreSQL server:"), group);
    m_archivePostgres->setObjectName(QStringLiteral("archivePostgres"));
    // Stored URIs hold no password; one typed in is taken out at once (uriEdited).
    m_archiveUri = NamedEdit(QStringLiteral("archiveUri"), postgres ? initial.archive : QString(), group);
    m_archiveUri->setPlaceholderText(QStringLiteral("postgresql://user@host/database?sslmode=require"));
    m_archiveUri->setMinimumWidth(360);
    m_passwordNotice = new QLabel(kPasswordAdvice, group);
    m_passwordNotice->setObjectName(QStringLiteral("passwordNotice"));
    m_passwordNotice->setWordWrap(true);
    // A form row gives a wrapped label the height of the width it first guesses, which can be too
    // short for its last line: keep room for the longer of its two texts at the narrowest the field
    // gets.
    int noticeHeight = 0;
    // The advice comes last, so that the label is left showing it.
    for (const QString& text : {kPasswordRemoved, kPasswordAdvice}) {
        m_passwordNotice->setText(text);
        noticeHeight = std::max(noticeHeight, m_passwordNotice->heightForWidth(m_archiveUri->minimumWidth()));
    }
    m_passwordNotice->setMinimumHeight(noticeHeight);
    m_keepReceivedFrames = new QCheckBox(QStringLiteral("&Keep received frames in the archive"), group);
    m_keepReceivedFrames->setObjectName(QStringLiteral("keepReceivedFrames"));
    m_keepReceivedFrames->setChecked(initial.keepReceivedFrames);
    // Makes the three choices exclude each other. The one checked at first follows the stored
    // archive: a PostgreSQL URI means the server, an empty string the default, anything else the
    // file.
    auto* choice = new QButtonGroup(group);
    for (QRadioButton* button : {m_archiveDefault, m_archiveFile, m_archivePostgres})
        choice->addButton(button);
    (postgres ? m_archivePostgres : initial.archive.isEmpty() ? m_archiveDefault : m_archiveFile)->setChecked(true);
    connect(m_browse, &QPushButton::clicked, this, &StationDialog::browse);
    // Both signals are needed: an edit takes out a password that is already whole, and leaving the
    // field or pressing Enter takes out one still waiting for its end. removePassword() writes the
    // text back with setText(), which does not send textEdited, so its own change does not call it
    // again.
    connect(m_archiveUri, &QLineEdit::textEdited, this, [this] { removePassword(false); });
    connect(m_archiveUri, &QLineEdit::editingFinished, this, [this] { removePassword(true); });

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_archivePath, 1);
    fileRow->addWidget(m_browse);
    auto* grid = new QFormLayout(group);
    grid->addRow(m_archiveDefault);
    grid->addRow(m_archiveFile, fileRow);
    grid->addRow(m_archivePostgres, m_archiveUri);
    grid->addRow(QString(), m_passwordNotice);
    grid->addRow(m_keepReceivedFrames);
    return group;
}

QWidget* StationDialog::createSharingGroup(const station::StationSettings& initial)
{
    auto* group = new QGroupBox(QStringLiteral("Sharing"), this);
    m_noradId = NamedEdit(QStringLiteral("noradId"), initial.noradId, group);
    // Typing is held to nine digits at most, so the number stays below 1000000000 and fits in 32
    // bits.
    m_noradId->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), group));
    m_noradId->setPlaceholderText(QStringLiteral("the satellite's number in the NORAD catalogue"));
    m_sharing = new QCheckBox(QStringLiteral("S&hare frames with the SatNOGS DB"), group);
    m_sharing->setObjectName(QStringLiteral("sharing"));
    m_sharing->setChecked(initial.sharing);
    // An empty stored server stands for the default, which is shown here in full; settings() turns
    // it back into an empty one.
    m_server = NamedEdit(
        QStringLiteral("server"), initial.server.isEmpty() ? station::DefaultServer() : initial.server, group);
    m_shareActions = new QHBoxLayout;
    m_shareActions->setObjectName(QStringLiteral("shareActions"));
    // Shares what the dialog shows: it stores it first, as OK does.
    auto* shareNow = new QPushButton(QStringLiteral("Share no&w…"), group);
    shareNow->setObjectName(QStringLiteral("shareNow"));
    shareNow->setAutoDefault(false);
    shareNow->setToolTip(QStringLiteral("Stores these settings, as OK does, and sends the receptions not shared yet"));
    connect(shareNow, &QPushButton::clicked, this, [this] {
        // accept() may return with the dialog still open, because of a problem or a password just
        // taken out. Only when it goes through does QDialog::accept() set the result asked for
        // here, so the signal follows the storing.
        accept();
        if (result() == QDialog::Accepted)
            emit shareNowRequested();
    });
    m_shareActions->addWidget(shareNow);
    m_shareActions->addStretch(1);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("&NORAD ID:"), m_noradId);
    form->addRow(m_sharing);
    form->addRow(QStringLiteral("Se&rver:"), m_server);
    form->addRow(m_shareActions);
    // Comes before the rows below because it also makes m_token and m_tokenState, which they use.
    QLayout* tokenRow = createTokenRow(group);
    // A row of a layout gets no buddy by itself: without one the label would show its '&'.
    auto* tokenLabel = new QLabel(QStringLiteral("API &token:"), group);
    tokenLabel->setBuddy(m_token);
    form->addRow(tokenLabel, tokenRow);
    form->addRow(QString(), m_tokenState);
    return group;
}

// The token field starts empty whatever is set: the token is written, never shown again.
QLayout* StationDialog::createTokenRow(QWidget* group)
{
    m_token = NamedEdit(QStringLiteral("apiToken"), QString(), group);
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setPlaceholderText(QStringLiteral("from your SatNOGS DB profile page"));
    m_token->setToolTip(QStringLiteral("Getting frames from the SatNOGS DB needs your account's API token; it is kept "
                                       "in a file only you can read, never in the settings"));
    m_removeToken = new QPushButton(QStringLiteral("Remo&ve token"), group);
    m_removeToken->setObjectName(QStringLiteral("removeToken"));
    m_removeToken->setAutoDefault(false);
    m_tokenState = new QLabel(group);
    m_tokenState->setObjectName(QStringLiteral("tokenState"));
    // Only whether a token is set, and the error of reading it, are kept; the token itself does
    // not go into a widget.
    const share::TokenRead stored = share::ReadTokenFile(share::DefaultTokenPath());
    m_tokenSet = stored.token.has_value();
    m_tokenError = QString::fromStdString(stored.error);
    // Typing a token takes back a removal asked for earlier. The clear() in the handler below does
    // not send textEdited, so it does not come through here.
    connect(m_token, &QLineEdit::textEdited, this, [this] {
        if (!m_token->text().isEmpty())
            m_removingToken = false;
        showTokenState();
    });
    connect(m_removeToken, &QPushButton::clicked, this, [this] {
        m_token->clear();
        // Only marks the removal; storeToken() carries it out at OK, so Cancel leaves the token
        // file as it was.
        m_removingToken = true;
        showTokenState();
    });
    showTokenState();
    auto* row = new QHBoxLayout;
    row->addWidget(m_token, 1);
    row->addWidget(m_removeToken);
    return row;
}

// The cases begin with what OK would do: a marked removal, then a typed token. Only with neither
// is the present state told, a read error before whether a token is set.
void StationDialog::showTokenState()
{
    QString text;
    if (m_removingToken)
        text = QStringLiteral("The token is removed when OK is pressed.");
    else if (!m_token->text().trimmed().isEmpty())
        text = m_tokenSet ? QStringLiteral("OK replaces the token set with this one.")
                          : QStringLiteral("OK stores this token.");
    else if (!m_tokenError.isEmpty())
        text = m_tokenError;
    else
        text = m_tokenSet ? QStringLiteral("A token is set; typing one replaces it.")
                          : QStringLiteral("No token set: it is on your SatNOGS DB profile page.");
    m_tokenState->setText(text);
    // An error enables the button as a set token does, so that removing can also be asked for when
    // the file could not be read.
    m_removeToken->setEnabled((m_tokenSet || !m_tokenError.isEmpty()) && !m_removingToken);
}

void StationDialog::locatorEdited()
{
    const std::optional<station::GeoPosition> position = station::PositionOfLocator(m_locator->text());
    // While a locator is being typed it is often incomplete, and the coordinates keep their values
    // until it can be read. problem() refuses one left like that, so OK does not store coordinates
    // beside a locator that gives none.
    if (!position)
        return;
    m_latitude->setText(DegreesText(position->latitude));
    m_longitude->setText(DegreesText(position->longitude));
}

// Unless both coordinates can be read the locator is cleared, so that an old one does not stand
// beside a changed position. An empty locator passes problem().
void StationDialog::positionEdited()
{
    const station::FieldReading<double> latitude = station::ReadLatitude(m_latitude->text());
    const station::FieldReading<double> longitude = station::ReadLongitude(m_longitude->text());
    if (latitude.value && longitude.value)
        m_locator->setText(station::LocatorOf({*latitude.value, *longitude.value}));
    else
        m_locator->clear();
}

// A password is taken out of the URI as soon as it is whole (user:password@ at the @, a
// password= parameter once the next parameter has begun, or when typing ends), so that it stays neither on
// screen nor in the settings.
bool StationDialog::removePassword(bool finished)
{
    const QString text = m_archiveUri->text();
    // Typed key by key, "?password=ab" has no '&' yet and waits, "?password=ab&" waits because the
    // '&' is the last character, and at "?password=ab&s" the URI goes on to RemovePassword(). With
    // finished set there is no waiting.
    const qsizetype parameter = text.lastIndexOf(QLatin1String("password="));
    const qsizetype next = parameter < 0 ? -1 : text.indexOf(QLatin1Char('&'), parameter);
    if (!finished && parameter >= 0 && (next < 0 || next == text.size() - 1))
        return false;
    const std::string typed = text.toStdString();
    const std::string kept = archive::RemovePassword(typed);
    if (kept == typed)
        return false;
    // setText() also clears the field's undo history, so undo does not bring the password back.
    m_archiveUri->setText(QString::fromStdString(kept));
    m_passwordNotice->setText(kPasswordRemoved);
    m_passwordNotice->setStyleSheet(QStringLiteral("color: #b00000"));
    // Makes the next accept() stop once, so that the dialog does not close over the notice.
    m_passwordNoticeUnread = true;
    return true;
}

void StationDialog::browse()
{
    if (const std::optional<QString> chosen = m_fileDialog.execute(this, m_archivePath->text())) {
        m_archivePath->setText(QDir::toNativeSeparators(*chosen));
        m_archiveFile->setChecked(true);
    }
}

// Gives the archive as it is stored and checked. Empty means the default archive, so
// archiveProblem() has to refuse a file choice without a path, which would otherwise be stored as
// the default.
QString StationDialog::archiveLocation() const
{
    if (m_archiveFile->isChecked()) {
        const QString path = m_archivePath->text().trimmed();
        // Made absolute, so that the stored path does not depend on the folder the program is
        // started in later.
        return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    }
    if (m_archivePostgres->isChecked())
        return m_archiveUri->text().trimmed();
    return {};
}

// Reads the widgets as they stand; a call sign or coordinate that cannot be read becomes an empty
// or missing value. accept() stores the result only after problem() has found nothing, while
// sharingProblem() already uses it during that check.
station::StationSettings StationDialog::settings() const
{
    station::StationSettings settings;
    settings.callSign = station::ReadCallSign(m_callSign->text()).value.value_or(QString());
    settings.latitude = station::ReadLatitude(m_latitude->text()).value;
    settings.longitude = station::ReadLongitude(m_longitude->text()).value;
    settings.archive = archiveLocation();
    settings.keepReceivedFrames = m_keepReceivedFrames->isChecked();
    settings.noradId = m_noradId->text().trimmed();
    settings.sharing = m_sharing->isChecked();
    const QString server = m_server->text().trimmed();
    settings.server = server == station::DefaultServer() ? QString() : server;
    return settings;
}

// Returns the first problem found, or an empty string. The order is that of the groups from top to
// bottom, so the message sends the user to one field at a time.
QString StationDialog::problem() const
{
    const station::FieldReading<double> latitude = station::ReadLatitude(m_latitude->text());
    const station::FieldReading<double> longitude = station::ReadLongitude(m_longitude->text());
    const QString locator = m_locator->text().trimmed();
    for (const QString& found :
        {station::ReadCallSign(m_callSign->text()).problem, latitude.problem, longitude.problem}) {
        if (!found.isEmpty())
            return found;
    }
    if (!locator.isEmpty() && !station::PositionOfLocator(locator)) {
        return QStringLiteral("'%1' is not a Maidenhead locator: two letters A to R, two digits, then optionally "
                              "two letters A to X and two digits (e.g. JN58td).")
            .arg(locator);
    }
    if (latitude.value.has_value() != longitude.value.has_value())
        return QStringLiteral("Give the longitude as well as the latitude, or neither.");
    if (const QString found = archiveProblem(); !found.isEmpty())
        return found;
    if (const QString found = sharingProblem(); !found.isEmpty())
        return found;
    return tokenProblem();
}

QString StationDialog::archiveProblem() const
{
    if (m_archiveFile->isChecked()) {
        const QString path = archiveLocation();
        if (path.isEmpty())
            return QStringLiteral("Choose the SQLite file of the archive, or the default archive.");
        const QFileInfo file(path);
        if (file.isDir())
            return QStringLiteral("'%1' is a folder: the archive is a file.").arg(QDir::toNativeSeparators(path));
        // Only the folder has to exist; a file that is not there yet is accepted.
        if (!file.dir().exists()) {
            return QStringLiteral("The folder '%1' of the archive file does not exist.")
                .arg(QDir::toNativeSeparators(file.absolutePath()));
        }
    }
    if (m_archivePostgres->isChecked() && !archive::IsPostgresUri(archiveLocation().toStdString())) {
        return QStringLiteral("A PostgreSQL archive is given as a URI: postgresql://user@host/database "
                              "(or postgres://…).");
    }
    return {};
}

QString StationDialog::sharingProblem() const
{
    // Checked with sharing off too, because getting frames from the SatNOGS DB uses the same
    // server.
    const station::FieldReading<QString> server = station::ReadServer(m_server->text());
    if (!server.problem.isEmpty())
        return server.problem;
    if (!m_sharing->isChecked())
        return {};
    for (const share::SettingProblem& missing : station::MissingForSharing(settings())) {
        if (const QString text = SharingNeedsText(missing.field); !text.isEmpty())
            return text;
    }
    return {};
}

QString StationDialog::tokenProblem() const
{
    // Blanks around a pasted token are trimmed, here as in storeToken(), so only those inside it
    // count. An empty field passes, as all_of() is true for an empty range.
    const QString token = m_token->text().trimmed();
    const bool oneWord = std::all_of(token.begin(), token.end(), [](QChar c) { return c.isPrint() && !c.isSpace(); });
    if (!oneWord)
        return QStringLiteral("The API token is one word, without blanks: copy it again from your SatNOGS DB profile "
                              "page.");
    return {};
}

// Returns why the token file could not be changed, or an empty string when it was or when there
// was nothing to do. A typed token goes before a removal. After a failure the field and the
// removal mark are as before, so OK can be pressed again.
QString StationDialog::storeToken()
{
    const std::string path = share::DefaultTokenPath();
    const QString token = m_token->text().trimmed();
    std::string failure;
    if (!token.isEmpty())
        failure = share::WriteTokenFile(path, token.toStdString());
    else if (m_removingToken)
        failure = share::RemoveTokenFile(path);
    else
        return {};
    if (!failure.empty())
        return QStringLiteral("The API token was not stored: %1.").arg(QString::fromStdString(failure));
    m_tokenSet = !token.isEmpty();
    m_tokenError.clear();
    m_removingToken = false;
    m_token->clear();
    showTokenState();
    return {};
}

void StationDialog::updateState()
{
    // The fields of a choice not taken are disabled but keep their text, so switching back finds
    // it again.
    m_archivePath->setEnabled(m_archiveFile->isChecked());
    m_browse->setEnabled(m_archiveFile->isChecked());
    m_archiveUri->setEnabled(m_archivePostgres->isChecked());
    if (m_checking)
        showProblem();
}

void StationDialog::showProblem()
{
    const QString found = problem();
    m_problem->setText(found);
    m_problem->setVisible(!found.isEmpty());
}

void StationDialog::accept()
{
    removePassword(true);
    // Holds OK back once after a password was taken out, now or while typing, so that the notice
    // is seen. The next OK finds the flag cleared and goes on.
    if (std::exchange(m_passwordNoticeUnread, false))
        return;
    m_checking = true;
    showProblem();
    if (!m_problem->text().isEmpty())
        return;
    // The token comes before the settings: when it fails, the settings are not stored and the
    // dialog stays open. The next change of a field puts what problem() finds in place of this
    // message.
    if (const QString failure = storeToken(); !failure.isEmpty()) {
        m_problem->setText(failure);
        m_problem->show();
        return;
    }
    station::StoreStationSettings(settings());
    QDialog::accept();
}

} // namespace orvex::ui
