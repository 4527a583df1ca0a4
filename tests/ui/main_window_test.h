/*
 * Qt Test runs the private slots in the order they are declared, so a new test needs only a
 * declaration here and a body. Where a slot has a namesake ending in _data, that one runs first to
 * fill a table, and the test then runs once per row. The bodies are spread over several source
 * files, named above each group. The class has no fields, so nothing passes between slots through
 * the object.
 */
#pragma once

#include <QObject>

// The main window, driven through its menu, selector, keyboard and drops.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // The window itself (main_window_test.cpp).
    void controlsStandWhereTheyBelong_data();
    void controlsStandWhereTheyBelong();
    void windowIsFixedAndStacked();
    void menuHasItsCaptionsAndStates();
    void idleWindowShowsThePhotograph();
    void photographShowsOnlyWhileIdle();
    void damagedPhotographDecodesSafely_data();
    void damagedPhotographDecodesSafely();
    void commandLineArgumentOpensTheCapture();
    void commandLineRefusesBadUsage_data();
    void commandLineRefusesBadUsage();
    void droppedFileOpens();

    // Opening captures (main_window_capture_test.cpp).
    void displayStates_data();
    void displayStates();
    void failedOpenLeavesThePreviousCapture_data();
    void failedOpenLeavesThePreviousCapture();
    void cancelledDialogShowsIdle();
    void truncatedCaptureShowsCompleteFrames();
    void runningCountShowsWhileReading();
    void secondCaptureReplacesTheFirst();

    // Frames and export (main_window_frames_test.cpp).
    void selectorStopsAtBothEnds();
    void keyboardStepsThroughFrames_data();
    void keyboardStepsThroughFrames();
    void selectorReachesFramesBeyond32767();
    void writeHexFileWritesDecodedFrames();
    void failedWriteHexFileKeepsTheWindow();
    void changedCaptureShowsTheNotice_data();
    void changedCaptureShowsTheNotice();
};
