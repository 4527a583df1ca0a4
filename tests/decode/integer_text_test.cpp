/*
 * Checks ParseInteger against tables of texts, each with the number it must give or no value where
 * it must refuse. One parameterised test runs all the rows, and three instantiations group them
 * into decimal, hexadecimal and refused texts. A new rule needs just a new row.
 */
#include "decode/integer_text.h"
#include "tests/support/param_name.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvex {
namespace {

struct IntegerCase
{
    const char* text;
    // No value means the text must be refused, which keeps a refusal apart from a parsed 0.
    std::optional<std::int32_t> value;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const IntegerCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}


class ParseIntegerCases : public testing::TestWithParam<IntegerCase>
{};

std::string CaseName(const testing::TestParamInfo<IntegerCase>& info)
{
    return test::ParamName(info.param.text);
}

TEST_P(ParseIntegerCases, FollowsTheFieldRules)
{
    EXPECT_EQ(ParseInteger(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// The lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int, and
// the minus sign is applied after the literal is read.
INSTANTIATE_TEST_SUITE_P(Decimal, ParseIntegerCases,
                         testing::Values(IntegerCase {"0", 0}, IntegerCase {"90061", 90061}, IntegerCase {"-59", -59},
                                         IntegerCase {"+7", 7}, IntegerCase {"  12", 12},
                                         IntegerCase {"007", 7}, IntegerCase {"2147483647", 2147483647},
                                         IntegerCase {"-2147483648", -2147483647 - 1}),
                         CaseName);

// Hex digits fill the 32 bits directly, so $80000000 is the lowest value and $FFFFFFFF is -1.
// Leading zeros do not count towards the width: $000000001 has nine digits and is still 1.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, ParseIntegerCases,
                         testing::Values(IntegerCase {"$1F", 31}, IntegerCase {"x1f", 31}, IntegerCase {"X10", 16},
                                         IntegerCase {"0x10", 16}, IntegerCase {"0XfF", 255},
                                         IntegerCase {" $7FFFFFFF", 2147483647},
                                         IntegerCase {"$80000000", -2147483647 - 1},
                                         IntegerCase {"$FFFFFFFF", -1}, IntegerCase {"$000000001", 1}),
                         CaseName);

// Spaces may lead but not follow, and a tab is not a space. One past either decimal limit is
// refused, not clamped or wrapped, as is $100000000, which needs a 33rd bit. A sign cannot stand
// before a hex prefix.
INSTANTIATE_TEST_SUITE_P(Refused, ParseIntegerCases,
                         testing::Values(IntegerCase {"", std::nullopt}, IntegerCase {"   ", std::nullopt},
                                         IntegerCase {"12 ", std::nullopt}, IntegerCase {"1,2", std::nullopt},
                                         IntegerCase {"abc", std::nullopt}, IntegerCase {"-", std::nullopt},
                                         IntegerCase {"+-1", std::nullopt}, IntegerCase {"\t1", std::nullopt},
                                         IntegerCase {"2147483648", std::nullopt},
                                         IntegerCase {"-2147483649", std::nullopt},
                                         IntegerCase {"99999999999999999999", std::nullopt},
                                         IntegerCase {"$", std::nullopt}, IntegerCase {"0x", std::nullopt},
                                         IntegerCase {"-$1", std::nullopt}, IntegerCase {"$100000000", std::nullopt},
                                         IntegerCase {"$1G", std::nullopt}, IntegerCase {"1e3", std::nullopt}),
                         CaseName);

} // namespace
} // namespace orvex
