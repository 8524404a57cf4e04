/*
 * Returns a gtest result rather than a bool, so a failed EXPECT_TRUE prints the two lengths, or
 * how many samples differ with the index and values of the first.
 */
#pragma once
// Comparing sample runs with a readable first difference.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

namespace tarnwell::test {

inline ::testing::AssertionResult SameSamples(const std::vector<std::int16_t>& ours,
                                              const std::vector<std::int16_t>& reference) {
    if (ours.size() != reference.size()) {
        return ::testing::AssertionFailure()
               << ours.size() << " samples, the reference has " << reference.size();
    }
    std::size_t differ = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        // The increment runs only for unequal samples, so first keeps the earliest difference
        // while differ counts on to the end.
        if (ours[i] != reference[i] && differ++ == 0) first = i;
    }
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differ << " of " << ours.size() << " samples differ, first at " << first << ": "
           << ours[first] << " vs " << reference[first];
}

}  // namespace tarnwell::test
