// The track: one feature per row and record, sorted along the genome, in BED6
// or GFF3.
#include <algorithm>

#include "decimal.hpp"
#include "export.hpp"
#include "lines.hpp"
#include "report.hpp"

namespace spine::exporter {

namespace {

// Longer genomes than this are not genomes; it keeps sums of positions exact.
constexpr std::int64_t kMaxTotal = std::int64_t{1} << 60;

}  // namespace

namespace {

// One feature before it is written: its place in the exported genome and what
// it says of the row.
struct Feature {
    // An index into the exported genome's records(), which are held by start and not by file
    // order; hence the detour through Record::order when sorting.
    std::size_t record;
    // 1-based and inclusive in the record's own coordinates for both formats; the shift to BED's
    // 0-based start is made only when writing.
    std::int64_t lo, hi;
    std::uint32_t row;    // 0-based listing row
    std::uint32_t part;   // 0: the whole row; k: its k-th piece
    char strand;
    // An offset and not a view, because the arena may move as it grows. All pieces of a row share
    // one text.
    std::uint32_t text;   // offset of its partner text in the arena
    std::uint32_t textLen;
};

}  // namespace

int writeTrack(LineReader& in, std::string_view name, const Options& opt, const Genome genomes[2], Output& out,
               Output& err) {
    // The whole listing is read into features, then sorted, then written. Nothing reaches out
    // before the last row has been accepted, so a bad line leaves no partial track behind.
    const int g = opt.genome, other = 1 - opt.genome;
    const Genome& mine = genomes[g];
    const Genome& partner = genomes[other];
    std::vector<Feature> features;
    std::string arena;  // labels and attribute texts, back to back
    std::vector<Piece> pieces, partnerPieces;
    ListingRow row;
    std::string scratch;
    std::string_view line;
    LineReader::Status st;
    std::uint64_t rows = 0;
    while ((st = in.next(line)) == LineReader::Status::Line) {
        const ListingCheck c = parseListingRow(line, row, scratch);
        if (c.fault != ListingCheck::Fault::None) {
            reportBadListingLine(err, kProgram, name, in.lineNumber(), c);
            return 1;
        }
        // Row numbers are kept in 32 bits and written plus one; stopping here makes the highest ID
        // row4294967294 and keeps that sum from wrapping.
        if (rows >= 0xfffffffeu) {
            reportLineProblem(err, kProgram, name, in.lineNumber(), "more than 4294967294 rows");
            return 1;
        }
        const std::int64_t ends[2][2] = {{row.start1, row.end1}, {row.start2, row.end2}};
        std::int64_t lo[2], hi[2];
        for (int k = 0; k < 2; ++k) {
            // The order and sign of the ends do not matter here: ends -900 and -100 give lo 100
            // and hi 900, and the strand comes from row.reverse.
            const std::uint64_t a = magnitude(ends[k][0]), b = magnitude(ends[k][1]);
            // A row with a zero end in either genome is refused, also when only the other genome
            // is exported. The upper limit is tested on the unsigned values, before they are cast
            // to signed below.
            if (std::min(a, b) == 0 || std::max(a, b) > static_cast<std::uint64_t>(kMaxTotal)) {
                reportLineProblem(err, kProgram, name, in.lineNumber(),
                                  "genome-" + std::to_string(k + 1) + " ends " + std::to_string(ends[k][0]) + " and " +
                                      std::to_string(ends[k][1]) + " are not positions from 1");
                return 1;
            }
            lo[k] = static_cast<std::int64_t>(std::min(a, b));
            hi[k] = static_cast<std::int64_t>(std::max(a, b));
        }
        // The exported genome goes first, so a row that lies beyond both genomes is reported for
        // that one. The partner is located for BED as well, though only GFF3 prints its pieces, so
        // both formats accept the same rows.
        for (int k : {g, other}) {
            std::vector<Piece>& into = k == g ? pieces : partnerPieces;
            if (!genomes[k].locate(lo[k], hi[k], into)) {
                reportLineProblem(err, kProgram, name, in.lineNumber(),
                                  "genome-" + std::to_string(k + 1) + " segment " + std::to_string(lo[k]) + ".." +
                                      std::to_string(hi[k]) + " lies beyond the genome's records (" +
                                      std::to_string(genomes[k].total()) + " bp in all)");
                return 1;
            }
        }
        // What every piece of the row carries: the label, then (GFF3) the
        // partner's places and the circular numbers.
        const std::size_t at = arena.size();
        // In a BED name only control bytes are escaped; spaces, percent signs and bytes from 0x80
        // pass as they are.
        if (opt.format == Format::Bed) {
            for (char ch : row.label) {
                const unsigned char u = static_cast<unsigned char>(ch);
                if (u < 0x20 || u == 0x7f) appendHex(arena, u);  // a control byte would end the line
                else arena += ch;
            }
        } else {
            // The text starts with a semicolon because it is appended straight after the ID
            // attribute, as in ID=row7;Name=...
            arena += ";Name=";
            appendAttributeValue(arena, row.label);
            arena += ";partner=";
            for (std::size_t i = 0; i < partnerPieces.size(); ++i) {
                const Piece& p = partnerPieces[i];
                // The comma separates places, as in partner=chr1:900-1000,chr2:1-50. A comma
                // inside a record name has been escaped, so it cannot be taken for this one.
                if (i) arena += ',';
                appendAttributeValue(arena, partner.records()[p.record].name);
                arena += ':';
                appendSigned(arena, p.lo);
                arena += '-';
                appendSigned(arena, p.hi);
            }
            arena += ";circular1=";
            appendSigned(arena, row.circ1);
            arena += ";circular2=";
            appendSigned(arena, row.circ2);
        }
        const std::uint32_t len = static_cast<std::uint32_t>(arena.size() - at);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            // Two reversals cancel out: a reverse row on a record that was turned is on the plus
            // strand of the record as the file has it, and a forward row there is on the minus
            // strand.
            const bool minus = row.reverse != p.turned;
            // Part 0 marks a row in one piece: the listing's seventh row gets ID row7, or row7.1
            // and row7.2 when it is split over two records.
            features.push_back(Feature{p.record, p.lo, p.hi, static_cast<std::uint32_t>(rows),
                                       pieces.size() == 1 ? 0u : static_cast<std::uint32_t>(i + 1),
                                       minus ? '-' : '+', static_cast<std::uint32_t>(at), len});
        }
        ++rows;
    }
    if (st == LineReader::Status::Error) {
        reportReadError(err, kProgram, name, in.error());
        return 1;
    }
    // Sorted along the genome as its file has it (records in file order), as
    // indexers and browsers want them.
    const std::vector<Record>& recs = mine.records();
    // The stable sort keeps features at the same place in listing order, so equal input gives
    // equal output. Records are compared by order, since a map may have moved them away from their
    // places in the file.
    std::stable_sort(features.begin(), features.end(), [&recs](const Feature& a, const Feature& b) {
        if (a.record != b.record) return recs[a.record].order < recs[b.record].order;
        if (a.lo != b.lo) return a.lo < b.lo;
        return a.hi < b.hi;
    });

    std::string s;
    if (opt.format == Format::Gff3) {
        s += "##gff-version 3\n";
        // A single sequence of unknown length has no end to state, so it gets no sequence-region
        // line.
        if (mine.lengthsKnown()) {
            // The slots are filled by Record::order, which must therefore hold 0 to n-1, each
            // once: a gap would leave a null pointer for the loop below.
            std::vector<const Record*> inFileOrder(recs.size());
            for (const Record& r : recs) inFileOrder[r.order] = &r;
            for (const Record* rp : inFileOrder) {
                const Record& r = *rp;
                s += "##sequence-region ";
                appendSeqid(s, r.name);
                s += " 1 ";
                appendSigned(s, r.length);
                s += '\n';
            }
        }
    }
    for (const Feature& f : features) {
        const std::string& seq = mine.records()[f.record].name;
        const std::string_view text(arena.data() + f.text, f.textLen);
        if (opt.format == Format::Bed) {
            s += seq;
            s += '\t';
            // Only the start shifts: positions 5..10 become 4 and 10, and end minus start gives
            // the length, 6.
            appendSigned(s, f.lo - 1);
            s += '\t';
            appendSigned(s, f.hi);
            s += '\t';
            s += text;
            s += "\t0\t";
            s += f.strand;
            s += '\n';
        } else {
            // Escaped in the same way as in the sequence-region lines, so that the two names
            // match.
            appendSeqid(s, seq);
            s += "\tspine\tsyntenic_region\t";
            appendSigned(s, f.lo);
            s += '\t';
            appendSigned(s, f.hi);
            s += "\t.\t";
            s += f.strand;
            s += "\t.\tID=row";
            appendSigned(s, f.row + 1);
            if (f.part) {
                s += '.';
                appendSigned(s, f.part);
            }
            s += text;
            s += '\n';
        }
        // Output goes out in chunks of a little over 64 KiB, so a long track is not built up as
        // one string.
        if (s.size() > (1u << 16)) {
            out.put(s);
            s.clear();
        }
    }
    // Writes what is left. For a listing without rows this is the GFF3 header alone, or nothing
    // for BED.
    out.put(s);
    return finishOutput(out, err, kProgram);
}

int runOnBytes(std::string_view data, std::string_view name, const Options& opt, const Genome genomes[2],
               Output& out, Output& err) {
    // The genomes are used as passed in: opt's names, record files and map are not looked at on
    // this path.
    LineReader in(data);
    return writeTrack(in, name, opt, genomes, out, err);
}

}  // namespace spine::exporter
