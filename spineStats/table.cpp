/*
 * Formats the summary table and the inversion table as tab-separated text. Each writer builds its
 * lines in a string and hands them to the Output, with NA where a value cannot be worked out.
 * Optional columns follow the fixed ones, and the same options decide them in the header and in
 * the rows. The code relies on both sides naming and filling the columns in the same order.
 */
#include "stats.hpp"

#include "decimal.hpp"
#include "text.hpp"

namespace spine::stats {

namespace {

// writeSummary fills these by position: the listing's name, the fourteen counts of its array,
// three shares, two inversion figures and the two distances. A column added or moved here has to
// be added or moved there too.
constexpr std::string_view kColumns[] = {
    "listing",         "rows",          "collinear_blocks", "backbone_blocks", "backbone_rows",
    "hom_rows",        "rc_rows",       "backbone_bp1",     "hom_bp1",         "rc_bp1",
    "backbone_bp2",    "hom_bp2",       "rc_bp2",           "aligned_bp1",     "aligned_bp2",
    "backbone_share",  "backbone_share_of_genome1",         "backbone_share_of_genome2",
    "inversions",      "inversion_bp1", "breakpoints",      "dcj_distance",
};

// Filled by position in writeInversions: the running number, three row figures, four positions,
// two lengths, then the origin and terminus offsets of genome 1 followed by those of genome 2.
constexpr std::string_view kInversionColumns[] = {
    "inversion", "first_row", "last_row", "rows",    "start1",         "end1",             "start2",
    "end2",      "length1",   "length2",  "origin_offset1", "terminus_offset1", "origin_offset2", "terminus_offset2",
};

// An unknown or zero whole gives NA, which also keeps a zero divisor away from appendFraction.
void appendShare(std::string& s, std::uint64_t part, std::optional<std::uint64_t> whole) {
    if (!whole || *whole == 0) {
        s += "NA";
        return;
    }
    appendFraction(s, static_cast<Wide>(part), static_cast<Wide>(*whole));
}

// N is deduced from the array, so the header follows the length of the column list. It ends in a
// newline, which callers with more columns remove first.
template <std::size_t N>
void appendHeader(std::string& s, const std::string_view (&columns)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (i) s += '\t';
        s += columns[i];
    }
    s += '\n';
}

// The origins used, with a replication table: for each genome the origin, the
// terminus (NA without the genome's length) and where the origin came from.
void appendOriginHeader(std::string& s) {
    for (const char* n : {"1", "2"}) {
        s += "\torigin";
        s += n;
        s += "\tterminus";
        s += n;
        s += "\torigin_source";
        s += n;
    }
}

void appendOrigins(std::string& s, const Options& opt) {
    for (int g = 0; g < 2; ++g) {
        s += '\t';
        appendSigned(s, opt.origin[g]);
        s += '\t';
        // The point opposite the origin falls between two positions on a
        // genome of odd length: written with its half.
        if (const auto t2 = twiceTerminus(opt, g)) {
            // The value is doubled, so an odd one stands for a half: 7 is written as 3 and then
            // .5, while 8 is written as 4.
            appendSigned(s, *t2 / 2);
            if (*t2 % 2) s += ".5";
        } else {
            s += "NA";
        }
        s += '\t';
        s += originSourceName(opt.originSource[g]);
    }
}

// The copy at each end of an inversion in each genome: family, length and
// identity, then whether the two are inverted copies of one family. A
// recombination between two inverted copies of one repeat turns the segment
// between them over: such an inversion ends in them, in both genomes.
void appendRepeatHeader(std::string& s) {
    for (const char* n : {"1", "2"}) {
        for (const char* end : {"start", "end"})
            for (const char* what : {"family", "length", "identity"}) {
                s += "\trepeat_";
                s += end;
                s += '_';
                s += what;
                s += n;
            }
        s += "\trepeat_inverted";
        s += n;
    }
}

// Must write eight cells for each genome, matching appendRepeatHeader: three for the start, three
// for the end, and the verdict. An end without a copy nearby still fills its three cells, with NA.
void appendRepeats(std::string& s, const Inversion& inv, const Repeats& r) {
    const std::int64_t lo[2] = {inv.start1, inv.start2}, hi[2] = {inv.end1, inv.end2};
    for (int g = 0; g < 2; ++g) {
        const repeats::Copy* at[2] = {nullptr, nullptr};
        for (int e = 0; e < 2; ++e) {
            // The search allows kRepeatSlack bases around the end, so a copy that merely lies
            // close to it counts as well.
            const repeats::Mask::Span* span = r.mask[g].near(e == 0 ? lo[g] : hi[g], kRepeatSlack);
            if (!span) {
                s += "\tNA\tNA\tNA";
                continue;
            }
            const repeats::Copy& c = r.table.copies[span->copy];
            at[e] = &c;
            s += '\t';
            appendUnsigned(s, c.family);
            s += '\t';
            // Both ends belong to the copy, hence the 1: a copy at 101..150 is 50 bases long.
            appendSigned(s, c.end - c.start + 1);
            s += '\t';
            repeats::appendIdentity(s, c.identity);
        }
        if (!at[0] || !at[1]) s += "\tNA";
        else
            s += at[0] != at[1] && at[0]->family == at[1]->family && at[0]->reverse != at[1]->reverse ? "\tyes"
                                                                                                       : "\tno";
    }
}

}  // namespace

void writeSummary(Output& out, std::string_view listing, const Summary& s, const Options& opt) {
    std::string t;
    appendHeader(t, kColumns);
    if (showsOrigins(opt)) {
        // Takes off the newline that appendHeader wrote, so that the extra columns join the same
        // line.
        t.pop_back();
        appendOriginHeader(t);
        t += '\n';
    }
    if (!opt.map.empty()) {
        // A draft: the last column says how many joins of contigs were not
        // counted as adjacencies.
        t.pop_back();
        t += "\tcontig_joins\n";
    }
    appendCell(t, listing);
    const ListingFigures& f = s.figures;
    const std::uint64_t counts[] = {f.rows,          f.collinearBlocks, f.backboneBlocks, f.backboneRows,
                                    f.homRows,       f.rcRows,          f.backboneBp[0],  f.homBp[0],
                                    f.rcBp[0],       f.backboneBp[1],   f.homBp[1],       f.rcBp[1],
                                    f.alignedBp[0],  f.alignedBp[1]};
    for (std::uint64_t v : counts) {
        t += '\t';
        appendUnsigned(t, v);
    }
    t += '\t';
    appendShare(t, f.backboneBp[0], f.alignedBp[0]);
    for (int g = 0; g < 2; ++g) {
        t += '\t';
        // The shares of each genome need the given length; without it the cell is NA, whereas the
        // share above is taken of the aligned bases and needs no option.
        appendShare(t, f.backboneBp[g], opt.length[g] ? std::optional<std::uint64_t>(*opt.length[g]) : std::nullopt);
    }
    t += '\t';
    appendUnsigned(t, f.inversions);
    t += '\t';
    appendUnsigned(t, s.inversionBp1);
    // Without an order the numbers of genome 2 form no permutation, so both distances are NA, and
    // so is the count of joins further down.
    if (s.order) {
        t += '\t';
        appendUnsigned(t, s.order->breakpoints);
        t += '\t';
        appendUnsigned(t, s.order->dcj);
    } else {
        t += "\tNA\tNA";
    }
    // The origins come before the joins, as in the header above.
    if (showsOrigins(opt)) appendOrigins(t, opt);
    if (!opt.map.empty()) {
        t += '\t';
        if (s.order) appendUnsigned(t, s.order->joins);
        else t += "NA";
    }
    t += '\n';
    out.put(t);
}

void writeInversions(Output& out, const Tally& tally, const Repeats* repeats) {
    const Options& opt = tally.options();
    std::string t;
    appendHeader(t, kInversionColumns);
    t.pop_back();
    if (showsOrigins(opt)) appendOriginHeader(t);
    if (repeats) appendRepeatHeader(t);
    t += '\n';
    out.put(t);
    std::uint64_t k = 0;
    // The string is cleared and reused for each line, and the lines are numbered from 1 in the
    // order the tally holds the inversions.
    for (const Inversion& inv : tally.inversions()) {
        const InversionLine line = tally.describe(inv);
        t.clear();
        appendUnsigned(t, ++k);
        // Row indexes count from 0 and are printed from 1. They are widened before the addition,
        // which is therefore done in 64 bits.
        for (std::uint64_t v : {std::uint64_t{inv.first} + 1, std::uint64_t{inv.last} + 1, line.rows}) {
            t += '\t';
            appendUnsigned(t, v);
        }
        for (std::int64_t v : {inv.start1, inv.end1, inv.start2, inv.end2}) {
            t += '\t';
            appendSigned(t, v);
        }
        for (std::uint64_t v : line.length) {
            t += '\t';
            appendUnsigned(t, v);
        }
        for (int g = 0; g < 2; ++g) {
            for (const auto& off : {line.originOffset[g], line.terminusOffset[g]}) {
                t += '\t';
                // Numerator and denominator are both doubled, so the fraction is unchanged.
                // twiceLength is 0 when the length is unknown, but the offset is then empty and no
                // division is made.
                if (off) appendFraction(t, *off, line.twiceLength[g]);
                else t += "NA";
            }
        }
        if (showsOrigins(opt)) appendOrigins(t, opt);
        if (repeats) appendRepeats(t, inv, *repeats);
        t += '\n';
        out.put(t);
    }
}

}  // namespace spine::stats
