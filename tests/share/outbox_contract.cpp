// The rules every outbox keeps (share/outbox.h), whatever stores it.
#include "tests/share/outbox_contract.h"

using namespace orvex;
using namespace orvex::test;
using share::OutboxEntry;
using share::ShareTarget;

namespace orvex::test {

// GoogleTest appends this to the test names, so each maker's name must be unique and made of
// letters, digits or underscores.
std::string OutboxMakerName(const testing::TestParamInfo<OutboxMaker>& info)
{
    return info.param.name;
}

} // namespace orvex::test

namespace {

const ShareTarget kTarget{"https://db.example/api/telemetry/", 99999, "PY2XYZ"};
// Milliseconds an attempt holds an entry. The tests pass now - kLease as staleBeforeMs, so the
// outbox itself needs no knowledge of the lease.
constexpr std::int64_t kLease = 30000;

std::vector<share::ReceptionId> Ids(const std::vector<OutboxEntry>& entries)
{
    std::vector<share::ReceptionId> ids;
    for (const OutboxEntry& entry : entries)
        ids.push_back(entry.id);
    return ids;
}

} // namespace

TEST_P(OutboxContractTest, GivesTheStationsTimedReceptionsOldestFirstPageByPage)
{
    // Added before the earlier ones, so that id order and time order differ and an outbox that
    // sorts by id alone fails.
    const auto late = underTest_->add(kTarget.station, {0x01, 0x02}, 3000);
    const auto early = underTest_->add(kTarget.station, {0x03}, 1000);
    const auto sameTime = underTest_->add(kTarget.station, {0x04}, 1000);
    underTest_->add(kTarget.station, {0x05}, std::nullopt);
    // The earliest time of all: if the station filter leaked, this entry would lead the list.
    const auto otherStation = underTest_->add("DL1ABC", {0x06}, 500);

    const auto all = outbox().Pending(kTarget, std::nullopt, 10);
    EXPECT_EQ(all,
        (std::vector<OutboxEntry>{{early, {0x03}, 1000, std::nullopt}, {sameTime, {0x04}, 1000, std::nullopt},
            {late, {0x01, 0x02}, 3000, std::nullopt}}));
    EXPECT_EQ(Ids(outbox().Pending(kTarget, std::nullopt, 2)), (std::vector{early, sameTime}));
    // The position lies between two entries of the same time. Comparing times alone would either
    // skip sameTime or give early again; the id breaks the tie.
    EXPECT_EQ(Ids(outbox().Pending(kTarget, share::OutboxPosition{1000, early}, 10)), (std::vector{sameTime, late}));
    EXPECT_EQ(Ids(outbox().Pending(kTarget, share::OutboxPosition{3000, late}, 10)), std::vector<share::ReceptionId>{});

    const share::OutboxCounts counts = outbox().Counts(kTarget);
    EXPECT_EQ(counts.pending, 3U);
    EXPECT_EQ(counts.untimed, 1U);
    ShareTarget other = kTarget;
    other.station = "DL1ABC";
    EXPECT_EQ(Ids(outbox().Pending(other, std::nullopt, 10)), std::vector{otherStation});
    EXPECT_EQ(outbox().Counts(other).untimed, 0U);
}

TEST_P(OutboxContractTest, AnOpenAttemptHoldsTheEntryUntilItIsStale)
{
    const auto id = underTest_->add(kTarget.station, {0x01}, 1000);
    // The cutoff is negative here (5000 - 30000), which does not matter as no attempt is open yet.
    ASSERT_TRUE(outbox().RecordAttempt(kTarget, id, 5000, 5000 - kLease));
    EXPECT_EQ(outbox().Pending(kTarget, std::nullopt, 1).at(0).openAttemptAtMs, std::optional<std::int64_t>(5000));
    // A held entry still counts as pending and is still listed; only a new attempt is turned away.
    EXPECT_EQ(outbox().Counts(kTarget).pending, 1U);

    SCOPED_TRACE("another sender, while the first waits for its answer");
    EXPECT_FALSE(outbox().RecordAttempt(kTarget, id, 6000, 6000 - kLease));
    // One millisecond before the lease ends: the cutoff is 34999 - 30000 = 4999, and the attempt
    // at 5000 is later than that.
    EXPECT_FALSE(outbox().RecordAttempt(kTarget, id, 34999, 4999));
    EXPECT_EQ(outbox().Pending(kTarget, std::nullopt, 1).at(0).openAttemptAtMs, std::optional<std::int64_t>(5000));

    SCOPED_TRACE("a sender after the first stopped without an answer");
    // At exactly 30000 ms the cutoff equals the attempt's time, which is enough to take it over.
    EXPECT_TRUE(outbox().RecordAttempt(kTarget, id, 35000, 5000));
    EXPECT_EQ(outbox().Pending(kTarget, std::nullopt, 1).at(0).openAttemptAtMs, std::optional<std::int64_t>(35000));
}

TEST_P(OutboxContractTest, AFinalAnswerTakesTheEntryOutForGood)
{
    const auto sent = underTest_->add(kTarget.station, {0x01}, 1000);
    const auto refused = underTest_->add(kTarget.station, {0x02}, 2000);
    ASSERT_TRUE(outbox().RecordAttempt(kTarget, sent, 5000, 5000 - kLease));
    outbox().RecordAnswer(kTarget, sent, share::SentAnswer{5100});
    // Refused by the checks before sending: no attempt.
    const std::string reply = "{\"frame\": [\"\xC3\xA9 not hex\"]}";
    outbox().RecordAnswer(kTarget, refused, share::RefusedAnswer{reply});

    EXPECT_EQ(underTest_->answerOf(kTarget, sent), "sent at 5100");
    EXPECT_EQ(underTest_->answerOf(kTarget, refused), "refused: " + reply);
    EXPECT_TRUE(outbox().Pending(kTarget, std::nullopt, 10).empty());
    EXPECT_EQ(outbox().Counts(kTarget).pending, 0U);
    // The cutoff of 90000 lies after any attempt made here, so it is the final answer that turns
    // these down and not a lease still running.
    EXPECT_FALSE(outbox().RecordAttempt(kTarget, sent, 90000, 90000));
    EXPECT_FALSE(outbox().RecordAttempt(kTarget, refused, 90000, 90000));

    SCOPED_TRACE("a later answer changes nothing");
    // Both ways a final state could be lost: overwritten by another final answer, or reopened by a
    // pending one.
    outbox().RecordAnswer(kTarget, sent, share::RefusedAnswer{"late"});
    outbox().RecordAnswer(kTarget, refused, share::PendingAnswer{});
    EXPECT_EQ(underTest_->answerOf(kTarget, sent), "sent at 5100");
    EXPECT_EQ(underTest_->answerOf(kTarget, refused), "refused: " + reply);
}

TEST_P(OutboxContractTest, APendingAnswerClosesTheAttemptAndKeepsTheEntry)
{
    const auto id = underTest_->add(kTarget.station, {0x01}, 1000);
    ASSERT_TRUE(outbox().RecordAttempt(kTarget, id, 5000, 5000 - kLease));
    outbox().RecordAnswer(kTarget, id, share::PendingAnswer{});
    EXPECT_EQ(
        outbox().Pending(kTarget, std::nullopt, 10), (std::vector<OutboxEntry>{{id, {0x01}, 1000, std::nullopt}}));
    EXPECT_EQ(underTest_->answerOf(kTarget, id), "pending");
    // Only 1 ms after the first attempt, well within its lease. This succeeds because the pending
    // answer closed that attempt, so a retry need not wait 30 s.
    EXPECT_TRUE(outbox().RecordAttempt(kTarget, id, 5001, 5001 - kLease));
}

TEST_P(OutboxContractTest, EachTargetHasItsOwnState)
{
    const auto id = underTest_->add(kTarget.station, {0x01}, 1000);
    ASSERT_TRUE(outbox().RecordAttempt(kTarget, id, 5000, 5000 - kLease));
    outbox().RecordAnswer(kTarget, id, share::SentAnswer{5100});

    ShareTarget otherServer = kTarget;
    otherServer.server = "https://db-dev.example/api/telemetry/";
    ShareTarget otherSatellite = kTarget;
    otherSatellite.noradId = 99998;
    // Each target differs from kTarget in one field, so leaving either the server or the satellite
    // number out of the key fails here.
    for (const ShareTarget& target : {otherServer, otherSatellite}) {
        SCOPED_TRACE(target.server + " " + std::to_string(target.noradId));
        EXPECT_EQ(Ids(outbox().Pending(target, std::nullopt, 10)), std::vector{id});
        EXPECT_EQ(underTest_->answerOf(target, id), "pending");
        // The attempt must be free as well: neither the sent state nor the attempt of kTarget may
        // carry over.
        EXPECT_TRUE(outbox().RecordAttempt(target, id, 6000, 6000 - kLease));
    }
}

TEST_P(OutboxContractTest, ReceptionsOfOtherStationsAndUntimedOnesAreNeverSent)
{
    const auto theirs = underTest_->add("DL1ABC", {0x01}, 1000);
    const auto untimed = underTest_->add(kTarget.station, {0x02}, std::nullopt);
    EXPECT_FALSE(outbox().RecordAttempt(kTarget, theirs, 5000, 5000 - kLease));
    EXPECT_FALSE(outbox().RecordAttempt(kTarget, untimed, 5000, 5000 - kLease));
    // An answer for a reception that is not this station's is ignored without an error. The checks
    // below read it through its own station's target, where it must be untouched.
    outbox().RecordAnswer(kTarget, theirs, share::SentAnswer{5100});

    ShareTarget theirTarget = kTarget;
    theirTarget.station = "DL1ABC";
    EXPECT_EQ(underTest_->answerOf(theirTarget, theirs), "pending");
    EXPECT_EQ(Ids(outbox().Pending(theirTarget, std::nullopt, 10)), std::vector{theirs});
}
