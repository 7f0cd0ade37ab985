#pragma once

#include <benchmark/benchmark.h>

// Runs the benchmarks the command line names, as Google Benchmark's own main does, once the
// program has set up what they need (an application object, a platform, scratch settings): 0, or 1
// for a flag it does not know. The benchmark flags are taken out of `argc` and `argv`, which the
// application object was given too.
inline int runBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
