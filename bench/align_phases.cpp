// Where spineAlign's time goes on one pair of genomes: each step of the
// alignment timed on its own, as spineAlign runs it.
//
//   spineAlignPhases [-t N] [--preset auto|near|distant|asm5|asm10|asm20] GENOME1 GENOME2
//
// Writes one line per step, "STEP<TAB>WALL<TAB>CPU" (seconds of wall clock and
// of CPU time, all threads together): reading the
// genomes, building each index, the divergence estimates, the first pass over
// whole records, the rounds that map what is left again, the pass over the
// leftovers, and the total. Building an index is what spineAlign --each saves
// for every genome 2 after the first. With PHASES_PIECES set in the
// environment, each piece of the first pass is also mapped alone first, one
// after the other, and timed (how evenly the pieces share the threads).
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "align.hpp"
#include "genome.hpp"
#include "mapper.hpp"
#include "records.hpp"
#include "segments.hpp"

using namespace spine::align;
using Clock = std::chrono::steady_clock;

namespace {

Clock::time_point last;
double total = 0, lastCpu = 0, totalCpu = 0;

// CPU seconds of the whole process (every thread): on a busy machine the wall
// clock says more about the others than about the program.
double cpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double step(const char* name) {
    const auto now = Clock::now();
    const double s = std::chrono::duration<double>(now - last).count(), c = cpuNow(), cpu = c - lastCpu;
    total += s;
    totalCpu += cpu;
    std::printf("%s\t%.3f\t%.3f\n", name, s, cpu);
    last = now;
    lastCpu = c;
    return cpu;
}

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "spineAlignPhases: %s\n", what.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string preset = "auto";
    const char* paths[2] = {nullptr, nullptr};
    int n = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-t") && i + 1 < argc) threads = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--preset") && i + 1 < argc) preset = argv[++i];
        else if (n < 2) paths[n++] = argv[i];
        else die("usage: spineAlignPhases [-t N] [--preset NAME] GENOME1 GENOME2");
    }
    if (n != 2 || threads < 1) die("usage: spineAlignPhases [-t N] [--preset NAME] GENOME1 GENOME2");
    last = Clock::now();
    Genome g1, g2;
    spine::GenomeProblem problem;
    for (auto [g, path] : {std::pair{&g1, paths[0]}, std::pair{&g2, paths[1]}})
        if (!spine::readGenome(path, spine::GenomeNeeds::Sequences, *g, problem)) die(std::string("cannot read ") + path);
    step("read genomes");
    std::string error;
    Mapper mapper;
    std::string used = preset == "auto" ? "near" : preset;
    if (!mapper.init(g1, MapSettings{used, threads}, &error)) die(error);
    step(("index " + used).c_str());
    if (preset == "auto") {
        const double e = mapper.estimateDivergence(g2).divergence;
        step("estimate near");
        if (e < 0 || e >= kDistantFrom) {
            used = "distant";
            if (!mapper.init(g1, MapSettings{used, threads}, &error)) die(error);
            step("index distant");
            mapper.estimateDivergence(g2);
            step("estimate distant");
        }
    }
    if (std::getenv("PHASES_PIECES")) {
        // Each piece of the first pass alone, one after the other, and the
        // first pass's span on 1 to 4 threads that take the next piece as
        // they come free (as Mapper::map does) if each piece took its CPU time.
        std::vector<double> cost;
        for (const Query& q : firstPassQueries(g2)) {
            mapper.map(g2, {q});
            cost.push_back(step(("  piece " + std::to_string(q.record) + ":" + std::to_string(q.from)).c_str()));
        }
        for (int nt = 1; nt <= 4; ++nt) {
            std::vector<double> free(static_cast<std::size_t>(nt), 0);
            for (double c : cost) *std::min_element(free.begin(), free.end()) += c;
            std::printf("  span of the pieces on %d threads\t%.3f\n", nt, *std::max_element(free.begin(), free.end()));
        }
        last = Clock::now();
        lastCpu = cpuNow();
    }
    OneToOne picker(SegmentRules{15, 30});
    // firstPass, step by step.
    const std::vector<Query> pieces = firstPassQueries(g2);
    auto hits = mapper.mapEach(g2, pieces);
    step("first pass: map the pieces");
    std::vector<Alignment> joined = joinPieces(pieces, std::move(hits), g2);
    step("first pass: join");
    picker.add(std::move(joined));
    step("first pass: one to one");
    remapRounds(g2, mapper, picker);
    step("remap rounds");
    if (used == "distant") {
        alignLeftovers(g1, g2, threads, picker);
        step("leftovers");
    }
    std::printf("total\t%.3f\t%.3f\n", total, totalCpu);
    return 0;
}
