#pragma once

#include <sys/resource.h>

#include <cstdlib>

namespace vexel::bench {

// CPU seconds of every thread of the process so far.
inline double processCpuSeconds() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The machine's load over the last minute; -1 when the system does not say.
inline double loadAverage() {
    double loads[1] = {0};
    return ::getloadavg(loads, 1) == 1 ? loads[0] : -1;
}

} // namespace vexel::bench
