#pragma once

#include <QObject>

// The station's settings and its archive in the window: the "Station…" dialog with its checks
// and the Maidenhead locator, "Import captures…" with its progress, Cancel and summary, and
// "Share now…" against a telemetry server on a loopback port, and "Get frames from the SatNOGS
// DB…" against a stand-in for the DB on another.
class TestStation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // The locator and the dialog (station_dialog_test.cpp).
    void locatorNamesTheCentreOfItsSquare_data();
    void locatorNamesTheCentreOfItsSquare();
    void positionGivesItsSubsquare_data();
    void positionGivesItsSubsquare();
    void freshStationHasTheDefaults();
    void valuesAreStoredAndReadBack();
    void locatorFillsLatitudeAndLongitude();
    void callSignsAreTakenAsTheCommandLineTakesThem_data();
    void callSignsAreTakenAsTheCommandLineTakesThem();
    void problemsAreNamedAndNothingIsStored_data();
    void problemsAreNamedAndNothingIsStored();
    void noradIdsAreTakenAsEachProgramTakesThem_data();
    void noradIdsAreTakenAsEachProgramTakesThem();
    void apiTokenIsWrittenOnOkAndNeverShownAgain();
    void passwordIsTakenOutOfTheUri();
    void menuOpensTheDialogAndBrowseChoosesAFile();

    // Importing captures (import_dialog_test.cpp).
    void importShowsEachFileAndASummary();
    void importingAgainAddsNothing();
    void wronglyFiledCapturesAreTakenOutAndFiledAnew();
    void takingOutAfterACancelledImportShowsEachFile();
    void cancelStopsAndTheNextImportCompletes();
    void archiveThatCannotBeOpenedIsNamed();
    void cancelAndCloseDoNotWaitForASilentServer();
    void menuImportsIntoTheStationArchive();

    // "Share now…" (share_dialog_test.cpp).
    void sharingSettingsAreTheCommandLines();
    void shareNowSendsEachPendingReceptionOnce();
    void shareNowStopsWhenTheServerRefuses_data();
    void shareNowStopsWhenTheServerRefuses();
    void cancelStopsAfterTheAnswerAndTheNextRunFinishes_data();
    void cancelStopsAfterTheAnswerAndTheNextRunFinishes();
    void incompleteSettingsSendNothing_data();
    void incompleteSettingsSendNothing();
    void serverAddressIsNeverBrokenMidWord();
    void shareNowNamesAnArchiveThatCannotBeOpened();
    void shareNowGivesUpASilentArchiveServer();
    void menuAndStationDialogShareNow();

    // "Get frames from the SatNOGS DB…" (pull_dialog_test.cpp).
    void pullBringsTheNetworksFramesOnce_data();
    void pullBringsTheNetworksFramesOnce();
    void cancelClosesAtOnceAndKeepsThePagesIn_data();
    void cancelClosesAtOnceAndKeepsThePagesIn();
    void refusedTokenIsNamedButNeverShown();
    void incompleteSettingsAskNothing_data();
    void incompleteSettingsAskNothing();
    void pullDoesNotWaitForASilentArchiveServer();
    void menuPullsAndTheTelemetryWindowShowsTheNetwork();
};
