// Where spineAlign's time goes on one pair of genomes: each step of the
// alignment timed on its own, as spineAlign runs it.
//
//   spineAlignPhases [-t N] [--preset auto|near|distant|asm5|asm10|asm20] GENOME1 GENOME2
//
// Writes one line per step, "STEP<TAB>SECONDS" (wall clock): reading the
// genomes, building each index, the divergence estimates, the first pass over
// whole records, the rounds that map what is left again, the pass over the
// leftovers, and the total. Building an index is what spineAlign --each saves
// for every genome 2 after the first. With PHASES_PIECES set in the
// environment, each piece of the first pass is also mapped alone first, one
// after the other, and timed (how evenly the pieces share the threads).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "align.hpp"
#include "genome.hpp"
#include "mapper.hpp"
#include "records.hpp"

using namespace spine::align;
using Clock = std::chrono::steady_clock;

namespace {

Clock::time_point last;
double total = 0;

void step(const char* name) {
    const auto now = Clock::now();
    const double s = std::chrono::duration<double>(now - last).count();
    total += s;
    std::printf("%s\t%.3f\n", name, s);
    last = now;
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
        // Each piece of the first pass alone, one after the other.
        for (const Query& q : firstPassQueries(g2)) {
            mapper.map(g2, {q});
            step(("  piece " + std::to_string(q.record) + ":" + std::to_string(q.from)).c_str());
        }
    }
    OneToOne picker(SegmentRules{15, 30});
    firstPass(g2, mapper, picker);
    step("first pass");
    remapRounds(g2, mapper, picker);
    step("remap rounds");
    if (used == "distant") {
        alignLeftovers(g1, g2, threads, picker);
        step("leftovers");
    }
    std::printf("total\t%.3f\n", total);
    return 0;
}
