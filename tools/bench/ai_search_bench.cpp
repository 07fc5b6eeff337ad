// The computer shot-table search from nothing (no cache), six tables with 4 worker processes,
// as the disc build runs it when the physics has changed. Goal: under 60 s.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "aisearch.h"

int main()
{
    std::filesystem::create_directories(AI_BENCH_SCRATCH);
    static AISearchResult result;
    std::string error;
    auto start = std::chrono::steady_clock::now();
    if (!AISearchTables(4, AI_BENCH_SCRATCH, &result, &error)) {
        std::fprintf(stderr, "ai_search_bench: %s\n", error.c_str());
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("ai_search_seconds: %.1f\n", seconds);
    size_t unconverted = 0;
    for (const auto& u : result.unconverted)
        unconverted += u.size();
    std::fprintf(stderr, "(%zu leaves of 5472 not converted)\n", unconverted);
    return 0;
}
