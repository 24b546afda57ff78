/*
 * Checks the conversion of a cabinet's date and time fields to epoch seconds, which depends on the
 * time zone of the process. Each test picks its zone first, and the fixture puts the old one back
 * for the tests that follow.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "DosTime.h"

using namespace cabunpack;

namespace {

class DosTime : public ::testing::Test {
protected:
    // The value is copied because a later setenv may invalidate the pointer from getenv; an unset
    // TZ is remembered apart from an empty one.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        if (hadTz_) oldTz_ = tz;
    }
    void TearDown() override {
        if (hadTz_) ::setenv("TZ", oldTz_.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    static void useZone(const char* tz) {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }

private:
    bool hadTz_ = false;
    std::string oldTz_;
};

TEST_F(DosTime, StoredTimeIsLocalTime) {
    useZone("UTC");
    EXPECT_EQ(storedTimeToEpoch({1980, 1, 1, 0, 0, 0}), 315532800);
    EXPECT_EQ(storedTimeToEpoch({2021, 6, 15, 10, 20, 30}), 1623752430);
    EXPECT_EQ(storedTimeToEpoch({2024, 2, 29, 23, 59, 58}), 1709251198);
    // A POSIX rule needs no zone database: one hour east of UTC, two in summer, hence the 7200 and
    // 3600 seconds subtracted.
    useZone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(storedTimeToEpoch({2021, 6, 15, 10, 20, 30}), 1623752430 - 2 * 3600);  // summer
    EXPECT_EQ(storedTimeToEpoch({2021, 1, 15, 10, 20, 30}), 1610706030 - 3600);      // winter
}

TEST_F(DosTime, InvalidFieldsGiveNoTime) {
    useZone("UTC");
    const StoredTime invalid[] = {
        {1980, 0, 1, 0, 0, 0}, {1980, 13, 1, 0, 0, 0}, {1980, 1, 0, 0, 0, 0},
        {2021, 2, 29, 0, 0, 0}, {2021, 4, 31, 0, 0, 0}, {2021, 1, 1, 24, 0, 0},
        {2021, 1, 1, 0, 60, 0}, {2021, 1, 1, 0, 0, 62}, {1979, 12, 31, 0, 0, 0},
    };
    for (const auto& t : invalid)
        EXPECT_FALSE(storedTimeToEpoch(t)) << t.year << "-" << t.month << "-" << t.day << " "
                                           << t.hour << ":" << t.minute << ":" << t.second;
}

}  // namespace
