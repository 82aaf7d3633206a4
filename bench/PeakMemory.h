#pragma once
// The process's peak resident memory so far, in MiB (run a case in a
// process of its own to read its own peak).

#include <sys/resource.h>

namespace benchmemory {

inline double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kB on Linux
}

} // namespace benchmemory
