#pragma once

#include "share/outbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvex::test {

// An outbox to check against the contract of share/outbox.h, with what the checks need besides
// the interface: a way to add receptions and to read a reception's answer.
class OutboxUnderTest
{
public:
    virtual ~OutboxUnderTest() = default;
    virtual share::Outbox& outbox() = 0;
    // Adds a reception of the station; without a time it is never an entry.
    virtual share::ReceptionId add(
        const std::string& station, std::vector<std::uint8_t> frame, std::optional<std::int64_t> receivedAtMs)
        = 0;
    // "pending", "sent at MS" or "refused: REPLY".
    virtual std::string answerOf(const share::ShareTarget& target, share::ReceptionId id) = 0;
};

struct OutboxMaker
{
    std::string name;
    // Returns nothing when the outbox cannot be made here (no database server): its cases skip.
    std::function<std::unique_ptr<OutboxUnderTest>()> make;
};

// The contract's checks (outbox_contract.cpp), run for every outbox: give the source file to the
// test program itself (a static library would lose its tests) and instantiate the suite there:
//   INSTANTIATE_TEST_SUITE_P(Sqlite, OutboxContractTest, testing::Values(OutboxMaker{...}), OutboxMakerName);
class OutboxContractTest : public testing::TestWithParam<OutboxMaker>
{
protected:
    void SetUp() override
    {
        underTest_ = GetParam().make();
        if (!underTest_)
            GTEST_SKIP() << GetParam().name << " cannot be made here";
    }
    share::Outbox& outbox() { return underTest_->outbox(); }

    std::unique_ptr<OutboxUnderTest> underTest_;
};

std::string OutboxMakerName(const testing::TestParamInfo<OutboxMaker>& info);

} // namespace orvex::test
