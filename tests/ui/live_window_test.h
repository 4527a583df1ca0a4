#pragma once

#include "tests/ui/program_under_test.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <QByteArray>
#include <QLabel>
#include <QObject>
#include <QString>

#include <string>
#include <string_view>

// Live reception in the main window: following a capture that grows, connecting to a modem's
// KISS port (a small server of bytes on a loopback port), the status line, Stop live, sharing
// the frames with a telemetry server and the connect dialog with its remembered fields.
class TestLiveWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // Following a capture (live_follow_test.cpp).
    void followedCaptureGrowsAndFollowsTheLastFrame();
    void earlierFrameStaysWhileFramesArrive();
    void rewrittenCaptureIsShownFromItsStart();
    void followingAMissingFileLeavesTheCapture();
    void openingAFileEndsLiveReception();
    void stoppingWithoutSatelliteFrames();
    void receivedFramesFollowTheStationSettings_data();
    void receivedFramesFollowTheStationSettings();

    // Connecting to a modem (live_connect_test.cpp).
    void connectionShowsLogsAndSendsNothing();
    void connectionWithoutLogNamesTheSource();
    void refusedConnectionRetriesWithoutBlocking();
    void badPeers_data();
    void badPeers();
    void unwritableLogIsReportedAndKeepsTheSession();

    // Sharing the received frames (live_share_test.cpp).
    void followedFramesAreSharedWhenTheStationSettingsSaySo();
    void framesWaitWhileTheServerIsDownAndNothingGoesWithSharingOff();

    // The connect dialog (live_connect_dialog_test.cpp).
    void connectDialogShowsAndReturnsItsFields();
    void connectDialogNeedsAHostAndALog_data();
    void connectDialogNeedsAHostAndALog();
    void hostPortAndLoggingAreRemembered();
};

namespace orvex::test {

inline constexpr int kWaitMs = 20000;

inline constexpr std::string_view kTrx = "90061,59,3,2350,-512,5,7,QB2ABC,10,11,100,-3";
inline constexpr std::string_view kObc = "OBC,12,3600,4100,2100,2200,2300,2400,2500,2600,300,1,2,3,86400,ABCD";

// A satellite frame to "CQ" with its payload, and another station's frame.
inline std::string SatelliteFrameRecord(std::string_view payload)
{
    return kiss::FrameRecord(kiss::UiFrame("CQ", kiss::kSatelliteCall, payload));
}
inline std::string OtherFrameRecord()
{
    return kiss::FrameRecord(kiss::UiFrame("APRS", "QB2ABC", ">on the air"));
}

// A message numbered n: its text tells the frames apart on display.
inline std::string MessageRecord(int n)
{
    return SatelliteFrameRecord("message " + std::to_string(n));
}

// Returns the frame number and the first telemetry line on display: "2: message 2".
QString FrameShown(ProgramUnderTest& program);
// Returns the count text ("frame count: ...") and the selector ("selector: 2 of 3") on display.
QString CountShown(ProgramUnderTest& program);
// The status line's text, empty when it is hidden.
QString StatusShown(ProgramUnderTest& program);
QString NoticeShown(ProgramUnderTest& program);
// The sharing counts beside the state ("shared 2, 0 waiting, 0 refused"), empty when hidden.
QString SharingShown(ProgramUnderTest& program);
bool StopLiveEnabled(ProgramUnderTest& program);


} // namespace orvex::test
