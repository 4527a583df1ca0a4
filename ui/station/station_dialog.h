#pragma once

#include "station/station_settings.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QHBoxLayout;
class QLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvex::ui {

class ArchiveFileDialog;

// "Station…": the station's call sign and place (latitude and longitude, or a Maidenhead locator
// turned into them), the archive its frames go to, whether live reception keeps them, how they
// are shared with a telemetry server, and the SatNOGS DB API token that getting the network's
// frames needs. OK checks what is typed and writes the station settings, which the command line
// reads too; a problem is shown above the buttons instead. The token goes to a file of its own
// (share/satnogs_token.h), never to the settings, and is never read back into the dialog: it
// only says whether one is set.
class StationDialog : public QDialog
{
    Q_OBJECT

public:
    StationDialog(const station::StationSettings& initial, ArchiveFileDialog& fileDialog, QWidget* parent = nullptr);

    // What is typed, as it would be stored; meaningful when problem() is empty.
    station::StationSettings settings() const;
    // What is wrong with what is typed, the first thing found; empty when it can be stored.
    QString problem() const;

    // The row under the sharing settings where sharing's own buttons go ("Share now…").
    QHBoxLayout* shareActions() const { return m_shareActions; }

public slots:
    // Stores the settings and closes, or shows the problem and stays open.
    void accept() override;

signals:
    // "Share now…" was pressed and the settings were stored, as OK stores them; the dialog has closed.
    void shareNowRequested();

private:
    QWidget* createStationGroup(const station::StationSettings& initial);
    QWidget* createArchiveGroup(const station::StationSettings& initial);
    QWidget* createSharingGroup(const station::StationSettings& initial);
    QLayout* createTokenRow(QWidget* group);
    QString archiveLocation() const;
    QString archiveProblem() const;
    QString sharingProblem() const;
    QString tokenProblem() const;
    // Writes the typed token, or removes the one set when asked to; returns why it failed.
    QString storeToken();
    void showTokenState();
    void locatorEdited();
    void positionEdited();
    // Takes a password out of the URI; one still being typed as a parameter stays until finished.
    bool removePassword(bool finished);
    void browse();
    void updateState();
    void showProblem();

    ArchiveFileDialog& m_fileDialog;
    QLineEdit* m_callSign;
    QLineEdit* m_latitude;
    QLineEdit* m_longitude;
    QLineEdit* m_locator;
    QRadioButton* m_archiveDefault;
    QRadioButton* m_archiveFile;
    QLineEdit* m_archivePath;
    QPushButton* m_browse;
    QRadioButton* m_archivePostgres;
    QLineEdit* m_archiveUri;
    QLabel* m_passwordNotice;
    QCheckBox* m_keepReceivedFrames;
    QLineEdit* m_noradId;
    QCheckBox* m_sharing;
    QLineEdit* m_server;
    QLineEdit* m_token;
    QPushButton* m_removeToken;
    QLabel* m_tokenState;
    // Whether the token file held a token when the dialog opened, or why it could not be read.
    bool m_tokenSet = false;
    QString m_tokenError;
    // "Remove token" was pressed and nothing typed since: OK removes it.
    bool m_removingToken = false;
    QHBoxLayout* m_shareActions = nullptr;
    QLabel* m_problem;
    QDialogButtonBox* m_buttons;
    // Once OK has found a problem, every edit checks again, so that the message goes when fixed.
    bool m_checking = false;
    // A password was taken out of the URI and OK has not been pressed since: it stops once, so
    // that the user reads why.
    bool m_passwordNoticeUnread = false;
};

} // namespace orvex::ui
