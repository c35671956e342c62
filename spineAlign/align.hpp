// spineAlign: two genomes in, their two-genome backbone file out, aligned with
// minimap2's library or converted from alignments the user already has.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "output.hpp"

namespace spine::align {

inline constexpr std::string_view kProgram = "spineAlign";

struct Options {
    std::string preset = "asm20";
    int threads = 0;  // 0: all cores
    std::int64_t minGap = 15;
    std::int64_t minLen = 30;
    const char* paf = nullptr;
    const char* genome1 = nullptr;
    const char* genome2 = nullptr;
};

// Reads the command line into opts. Returns the exit status when the run ends
// there (help or version written: 0; a mistake reported with the usage on err:
// 1), nothing when the work goes on.
std::optional<int> parseOptions(std::span<const char* const> args, Options& opts, Output& out, Output& err);

std::string usage();

class Mapper;
class OneToOne;
struct Genome;
// Aligns genome 2 against genome 1 (indexed in mapper) into picker: whole
// records first, then what is left of genome 2 again, piece by piece.
void alignAll(const Genome& g2, const Mapper& mapper, OneToOne& picker);

// The whole program: args are the command-line arguments after the program name.
// Returns the exit status. Nothing reaches out unless the whole backbone does.
int run(std::span<const char* const> args, Output& out, Output& err);

}  // namespace spine::align
