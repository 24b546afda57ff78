#pragma once

#include <ctime>
#include <optional>

namespace cabunpack {

// A stored date and time: local time, full year, month 1-12, day 1-31.
struct StoredTime {
    int year, month, day, hour, minute, second;
};

// Seconds since the epoch of a stored local date and time, in the process's time zone; nothing when
// the fields do not form a valid date and time.
std::optional<std::time_t> storedTimeToEpoch(const StoredTime& t);

}  // namespace cabunpack
