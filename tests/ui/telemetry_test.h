/*
 * Declares one QtTest class whose slots are defined in several source files, grouped below by the
 * file that holds them. QtTest finds the private slots through the meta-object and runs the tests
 * in the order they are declared. A slot ending in _data is not a test: it fills the rows for the
 * slot of the same name, which then runs once for each row. The class has no data members, so
 * tests hand nothing to each other through it.
 */
#pragma once

#include <QObject>

// The Telemetry window: its tables, plot, exports and settings, and its link to the main window.
class TestTelemetry : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init().
    void initTestCase();
    // Runs before each test and, for a test with rows, before each row.
    void init();

    // Tables and plot (telemetry_window_test.cpp).
    void tabShowsEveryFrameOfItsKind_data();
    void tabShowsEveryFrameOfItsKind();
    void headingsCarryUnits();
    void plotDrawsChosenValuesAgainstTime();
    void plotGivesEachUnitItsOwnAxis();
    void hoveredPointTellsValueTimeAndFrame();
    void chosenValuesAreRemembered();
    void addedFramesExtendTablesAndPlot();
    void grabShowsTheChosenValuesDrawn();

    // Exports (telemetry_export_test.cpp).
    void savedCsvHasTheCommandLineBytes_data();
    void savedCsvHasTheCommandLineBytes();
    void failedSaveSaysWhereAndWhy_data();
    void failedSaveSaysWhereAndWhy();
    void savedPlotIsPngOrPdf_data();
    void savedPlotIsPngOrPdf();

    // With the main window (telemetry_link_test.cpp).
    void menuOpensTheWindowForTheLoadedCapture();
    void windowFollowsEveryLoad();
    void windowFollowsLiveReception();
    void tableIsBuiltOnlyWhileShown();
    void doubleClickShowsTheFrameInTheMainWindow_data();
    void doubleClickShowsTheFrameInTheMainWindow();
    void doubleClickAfterCancelledOpenShowsTheFrame();
    void emptyPlotSaysWhatToDo();
    void changingTheArchiveInStationReloadsTheWindow();
    void archivedFrameShowsTheMainWindowsTexts();

    // Over the station archive (telemetry_archive_test.cpp).
    void archiveShowsEveryFrameWithItsStations();
    void dateRangeChoosesTheDays();
    void aDateMovedPastTheOtherTakesItAlong();
    void onlyMyStationKeepsTheFramesItReceived();
    void doubleClickShowsTheArchivedFrame();
    void aPulledReceptionNamesTheServerItCameFrom();
    void archiveCsvHasTheCommandLineBytes();
    void archiveThatCannotBeReadIsNamed();
    void switchingBackShowsTheCaptureAgain();
    void readOfASilentServerEndsAndCanBeCancelled();
    void snapshotOfManyBatchesIsTheWholeTable();

    // The plot over months (telemetry_plot_test.cpp).
    void timeLabelsSayWhatTheirSpacingNeeds_data();
    void timeLabelsSayWhatTheirSpacingNeeds();
    void breaksSurviveZoomingOut_data();
    void breaksSurviveZoomingOut();
    void everyPixelColumnOfAYearIsDrawn();
    void rightButtonDragZoomsToAStretchOfTime();
};
