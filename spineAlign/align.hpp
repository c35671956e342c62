// spineAlign: two genomes in, their two-genome backbone file out, aligned with
// minimap2's library or converted from alignments the user already has.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output.hpp"

namespace spine::align {

inline constexpr std::string_view kProgram = "spineAlign";

struct Options {
    std::string preset = "auto";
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

// The parts of g outside taken of at least minLength bases, each a record that
// keeps its place in g (offset), so that hits against it land where they lie in g.
class IntervalSet;
Genome untakenGenome(const Genome& g, const IntervalSet& taken, std::int64_t minLength);

// Genomes 10% and more apart leave pieces unaligned whose seeds the whole
// genome's index cannot tell from chance. What is left unaligned of genome 2 is
// mapped again against what is left of genome 1 alone, with denser and shorter
// seeds (the "leftover" settings), unless more than kMaxLeftover bases of genome
// 1 are left.
void alignLeftovers(const Genome& g1, const Genome& g2, int threads, OneToOne& picker);

struct Segment;
// Says on err when less than half of the shorter genome is aligned: how much,
// the divergence estimate (when >= 0) and what to try. preset is the one
// aligned with, or "none" where auto found the genomes too far apart to try.
void warnIfLittleAligned(const Genome& g1, const Genome& g2, const std::vector<Segment>& segments,
                         const std::string& preset, double estimate, Output& err);

// The whole program: args are the command-line arguments after the program name.
// Returns the exit status. Nothing reaches out unless the whole backbone does.
int run(std::span<const char* const> args, Output& out, Output& err);

}  // namespace spine::align
