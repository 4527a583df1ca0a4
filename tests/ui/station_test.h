#pragma once

#include <QObject>

// The station's settings and its archive in the window: the "Station…" dialog with its checks
// and the Maidenhead locator, and "Import captures…" with its progress, Cancel and summary.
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
    void problemsAreNamedAndNothingIsStored_data();
    void problemsAreNamedAndNothingIsStored();
    void passwordIsTakenOutOfTheUri();
    void menuOpensTheDialogAndBrowseChoosesAFile();

    // Importing captures (import_dialog_test.cpp).
    void importShowsEachFileAndASummary();
    void importingAgainAddsNothing();
    void cancelStopsAndTheNextImportCompletes();
    void archiveThatCannotBeOpenedIsNamed();
    void menuImportsIntoTheStationArchive();
};
