// The in-memory outbox the sender's tests use keeps the contract every outbox keeps.
#include "tests/share/memory_outbox.h"
#include "tests/share/outbox_contract.h"

using namespace orvex;
using namespace orvex::test;

namespace {

class MemoryOutboxUnderTest : public OutboxUnderTest
{
public:
    share::Outbox& outbox() override { return outbox_; }
    share::ReceptionId add(
        const std::string& station, std::vector<std::uint8_t> frame, std::optional<std::int64_t> receivedAtMs) override
    {
        return outbox_.add(station, std::move(frame), receivedAtMs);
    }
    std::string answerOf(const share::ShareTarget& target, share::ReceptionId id) override
    {
        // A copy, so the text is built from one state.
        const MemoryOutbox::Answer answer = outbox_.answer(target, id);
        switch (answer.state) {
        case MemoryOutbox::Shared::Sent:
            return "sent at " + std::to_string(answer.sentAtMs);
        case MemoryOutbox::Shared::Refused:
            return "refused: " + answer.reply;
        case MemoryOutbox::Shared::Pending:
            break;
        }
        // Reached by the break of the Pending case. An open attempt reads the same as none here;
        // the contract tests check openAttemptAtMs through Pending instead.
        return "pending";
    }

private:
    MemoryOutbox outbox_;
};

} // namespace

// SetUp calls the lambda for each test, so every case starts with an empty outbox and ids from 1.
INSTANTIATE_TEST_SUITE_P(Memory, OutboxContractTest,
    testing::Values(OutboxMaker{"Memory", [] { return std::make_unique<MemoryOutboxUnderTest>(); }}), OutboxMakerName);
