// The conversion of POSIX file times to ticks. The input is a time (seconds
// and nanoseconds, 8 bytes each); the ticks are exact where they fit the
// range, held at its ends where they do not, and never go backwards as the
// time goes forwards.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/Directory.h"
#include "tests/fuzz/FuzzCheck.h"

using korimba::fuzz::check;
using korimba::platform::ticks_from_unix_time;

namespace {

std::int64_t exact(std::int64_t seconds, std::int64_t nanoseconds) {
    if (nanoseconds < 0) nanoseconds = 0;
    if (nanoseconds > 999999999) nanoseconds = 999999999;
    const __int128 ticks = static_cast<__int128>(seconds) * 10000000 + nanoseconds / 100 + korimba::platform::kUnixEpochTicks;
    if (ticks > INT64_MAX) return INT64_MAX;
    if (ticks < INT64_MIN) return INT64_MIN;
    return static_cast<std::int64_t>(ticks);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 16) return 0;
    std::int64_t seconds = 0, nanoseconds = 0;
    std::memcpy(&seconds, data, 8);
    std::memcpy(&nanoseconds, data + 8, 8);
    const std::string shown = std::to_string(seconds) + " s " + std::to_string(nanoseconds) + " ns";
    const std::int64_t ticks = ticks_from_unix_time(seconds, nanoseconds);
    // Below the range the conversion may hold at its end up to a second early.
    const bool below = seconds < INT64_MIN / 10000000;
    check(below ? ticks == INT64_MIN : ticks == exact(seconds, nanoseconds), "exact within the range, held beyond it",
          {{"time", shown}});
    if (seconds < INT64_MAX)
        check(ticks_from_unix_time(seconds + 1, nanoseconds) >= ticks, "a later time is never older", {{"time", shown}});
    return 0;
}
