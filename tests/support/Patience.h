#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

// How long a test waits for what it expects to come. A limit of its own for
// each wait, however generous, fails a test on a busy machine that would have
// passed in the time ctest gives it; the test's own limit is the one that
// matters. So every such wait lasts until shortly before ctest would end the
// test, and one that waits in vain still says what it waited for.
namespace vexel::testing {

// What ctest gives each test, which it runs as a program of its own
// (scripts/test runs it with --timeout 300).
inline constexpr std::chrono::seconds testTimeLimit{300};
// Kept back from that limit for the test to report a failed wait and end:
// its clean-up and the leak check.
inline constexpr std::chrono::seconds reportingTime{30};
// A test's child process ends its waits this much before the test does, so
// that its failure, not the parent's wait for it, says what did not come.
inline constexpr std::chrono::seconds childReportingTime{20};
// What a wait is given however late it comes, for a program run outside
// ctest with many tests in it.
inline constexpr std::chrono::seconds leastPatience{60};
// Carries the moment a child process's waits end, on the monotonic clock
// that all processes share, in nanoseconds, from the test that starts it.
inline constexpr const char* testDeadlineVariable = "VEXEL_TEST_DEADLINE";

// When this program started, near enough: before main().
inline const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();

// The moment by which the running test's waits end: the program's start plus
// what ctest gives it, less the time to report; for a child process, no
// later than what its parent set.
inline std::chrono::steady_clock::time_point testDeadline() {
    using namespace std::chrono;
    steady_clock::time_point deadline = programStart + testTimeLimit - reportingTime;
    if (const char* inherited = std::getenv(testDeadlineVariable)) {
        char* end = nullptr;
        const long long since = std::strtoll(inherited, &end, 10);
        if (end != inherited && *end == '\0') {
            deadline = std::min(deadline, steady_clock::time_point(nanoseconds(since)));
        }
    }
    return deadline;
}

// The time left until the running test's waits end, or `leastPatience` when
// that is more.
inline std::chrono::milliseconds patience() {
    using namespace std::chrono;
    return std::max<milliseconds>(
        leastPatience, duration_cast<milliseconds>(testDeadline() - steady_clock::now()));
}

// The value of `testDeadlineVariable` for a child process of the running test.
inline std::string childTestDeadline() {
    using namespace std::chrono;
    const steady_clock::time_point deadline =
        std::max(testDeadline(), steady_clock::now() + leastPatience + childReportingTime);
    return std::to_string(
        duration_cast<nanoseconds>((deadline - childReportingTime).time_since_epoch()).count());
}

} // namespace vexel::testing
