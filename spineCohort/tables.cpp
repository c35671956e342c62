/*
 * Turns a finished Model into the text of the cohort's tables and collects them in result.files as
 * pairs of file suffix and content. writeTables builds the tables one after another as whole
 * strings, using the small append helpers above it. Positions are 1-based, and a stretch that runs
 * over the end of a circle has an end greater than the genome's length; wrapped folds such an end
 * back wherever a column shows it. Genome positions count along the oriented genome, so inRecord
 * turns them into the record's own numbering before they are written. Carriers and signed orders
 * index the model's vectors unchecked, so the model must be complete first.
 */
#include <algorithm>

#include "circle.hpp"
#include "decimal.hpp"
#include "model.hpp"
#include "text.hpp"

namespace spine::cohort {

namespace {

void appendInt(std::string& s, std::int64_t v) { appendSigned(s, v); }

// Folds back once only, so p must not exceed 2L. L itself stays L, as positions start at 1: with L
// = 1000, 1030 gives 30 and 1000 stays 1000.
std::int64_t wrapped(std::int64_t p, std::int64_t L) { return p > L ? p - L : p; }

// The unit's stretches within the reference's records (a unit that runs over
// the end of a circular reference has two), as BED lines.
void appendBed(std::string& s, const Model& m, const Unit& u, std::size_t genomes) {
    // Both ends are 1-based and included.
    struct Part {
        std::int64_t from, to;
    };
    std::vector<Part> parts;
    // The part up to the reference's end must come first, because writeTables cuts the text after
    // its first line and sorts the rest to the front. With length 1000, a unit 950 to 1030 gives
    // 950 to 1000, then 1 to 30.
    if (u.end <= m.length) parts.push_back({u.start, u.end});
    else parts.push_back({u.start, m.length}), parts.push_back({1, u.end - m.length});
    // Share of genomes that have the unit, scaled to 0 to 1000; adding half the divisor rounds to
    // nearest. Present in 2 of 3 genomes: (2000 + 1) / 3 = 667.
    const std::int64_t score = static_cast<std::int64_t>((static_cast<std::uint64_t>(u.present) * 1000 + genomes / 2) / genomes);
    for (const Part& p : parts) {
        // The record that holds it (units never cross a record's end).
        std::size_t r = 0;
        while (r + 1 < m.records.size() && m.records[r + 1].offset < p.from) ++r;
        // An offset counts the bases before a record, so with a second record at offset 1000, a
        // part from 1001 falls in it and one from 1000 in the first. The scan relies on offsets in
        // rising order.
        const RefRecord& rec = m.records[r];
        appendCell(s, rec.name);
        s += '\t';
        // BED starts count from 0 and ends are excluded, so only the start loses one: offset 1000
        // and part 1001 to 1050 give 0 and 50.
        appendInt(s, p.from - rec.offset - 1);
        s += '\t';
        appendInt(s, p.to - rec.offset);
        s += '\t';
        s += u.id;
        s += '\t';
        appendInt(s, score);
        s += "\t+\n";
    }
}

// A genome position (oriented) in its record's own numbering, and whether the
// record was turned.
struct RecordPos {
    // Points into the GenomeView's records, so it must not outlive them.
    const orientmap::Entry* entry;
    std::int64_t pos;
};
// q is the 0-based distance from the record's start on the oriented genome; a turned record is
// counted from its other end. For newStart 101 and length 50, position 103 has q = 2 and becomes
// 3, or 48 if turned.
RecordPos inRecord(const GenomeView& g, std::uint32_t record, std::int64_t p) {
    const orientmap::Entry& e = g.records[record];
    const std::int64_t q = p - e.newStart;
    return RecordPos{&e, e.turned ? e.length - q : q + 1};
}

// Unit numbers in an order are 1-based so that the sign can hold the direction: -3 writes '-' and
// the id of units[2]. Zero names no unit and must not be passed.
void appendSignedUnit(std::string& s, const Model& m, std::int32_t v) {
    s += v < 0 ? '-' : '+';
    s += m.units[static_cast<std::size_t>(std::abs(v)) - 1].id;
}

std::string typeName(std::size_t t) { return "T" + std::to_string(t + 1); }

// d holds the square matrix row by row, G values to a row, in the same genome order as the model;
// row x, column y is d[x * G + y].
std::string matrix(const Model& m, const std::vector<std::uint64_t>& d) {
    const std::size_t G = m.genomes.size();
    std::string s = "genome";
    for (const GenomeView& g : m.genomes) {
        s += '\t';
        appendCell(s, g.name);
    }
    s += '\n';
    for (std::size_t x = 0; x < G; ++x) {
        appendCell(s, m.genomes[x].name);
        for (std::size_t y = 0; y < G; ++y) {
            s += '\t';
            appendUnsigned(s, d[x * G + y]);
        }
        s += '\n';
    }
    return s;
}

}  // namespace

void writeTables(const Model& m, const Options& opt, Outputs& result) {
    const std::size_t G = m.genomes.size();
    const std::int64_t L = m.length;

    std::string bed;
    {
        // BED lines in reference order: the part after the end of the circle
        // of a unit that runs over it comes first.
        std::vector<std::pair<std::int64_t, std::string>> lines;
        for (const Unit& u : m.units) {
            std::string one;
            appendBed(one, m, u, G);
            if (u.end > L) {
                // appendBed wrote two lines here, so the first line end is the cut between them.
                const std::size_t cut = one.find('\n') + 1;
                lines.emplace_back(u.start, one.substr(0, cut));
                // Key 0 sorts before each real start, as those count from 1.
                lines.emplace_back(0, one.substr(cut));
            } else {
                lines.emplace_back(u.start, std::move(one));
            }
        }
        // Being stable, the sort leaves units with equal starts in model order.
        std::stable_sort(lines.begin(), lines.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& l : lines) bed += l.second;
    }
    result.files.emplace_back(".units.bed", std::move(bed));

    std::string units = "unit\tref_start\tref_end\tlength\tcore\tgenomes\tgenome\trecord\tstart\tend\tstrand\taligned_bp\n";
    for (std::size_t u = 0; u < m.units.size(); ++u) {
        const Unit& un = m.units[u];
        // The reference columns are the same for each genome, so they are built once per unit and
        // repeated on its rows.
        std::string lead = un.id;
        lead += '\t';
        appendInt(lead, un.start);
        lead += '\t';
        appendInt(lead, wrapped(un.end, L));
        lead += '\t';
        appendInt(lead, un.length());
        lead += un.core ? "\tyes\t" : "\tno\t";
        appendUnsigned(lead, un.present);
        for (const GenomeView& g : m.genomes) {
            units += lead;
            units += '\t';
            appendCell(units, g.name);
            const Place& p = g.places[u];
            if (!p.present) {
                // An absent unit has no place to report, but its aligned bases are still given, so
                // that column is filled on each row.
                units += "\t.\t.\t.\t.\t";
                appendInt(units, p.alignedBp);
                units += '\n';
                continue;
            }
            // One record serves both ends, so a place must lie within a single record, apart from
            // running over a circle's end.
            const RecordPos a = inRecord(g, p.record, p.low), b = inRecord(g, p.record, wrapped(p.high, g.length));
            units += '\t';
            appendCell(units, a.entry->name);
            // Start and end on the record's strand; a unit that runs over the
            // end of a circular record ends before it starts.
            const bool wraps = p.high > g.length;
            const bool turned = a.entry->turned;
            units += '\t';
            // Taking the smaller position as start would hide the wrap, so the ends are chosen by
            // direction. In a circular record of 1000, low 950 and high 1030 give 950 and 30; if
            // the record is turned they become 51 and 971, and the row reads start 971, end 51.
            appendInt(units, wraps ? (turned ? b.pos : a.pos) : std::min(a.pos, b.pos));
            units += '\t';
            appendInt(units, wraps ? (turned ? a.pos : b.pos) : std::max(a.pos, b.pos));
            // Turning a record flips the strand, so a reverse place on a turned record is '+' in
            // the record's own terms.
            units += p.reverse != a.entry->turned ? "\t-\t" : "\t+\t";
            appendInt(units, p.alignedBp);
            units += '\n';
        }
    }
    result.files.emplace_back(".units.tsv", std::move(units));

    std::string types = "genome\ttype\trecords\tcore_units\n";
    for (const GenomeView& g : m.genomes) {
        appendCell(types, g.name);
        types += '\t';
        types += typeName(g.type);
        types += '\t';
        appendUnsigned(types, g.records.size());
        std::size_t core = 0;
        for (std::size_t u = 0; u < m.units.size(); ++u) core += m.units[u].core && g.places[u].present;
        types += '\t';
        appendUnsigned(types, core);
        types += '\n';
    }
    result.files.emplace_back(".types.tsv", std::move(types));

    std::string orders = "type\tgenomes\tcore_units\torder\n";
    for (std::size_t t = 0; t < m.types.size(); ++t) {
        const TypeInfo& ti = m.types[t];
        orders += typeName(t);
        orders += '\t';
        appendUnsigned(orders, ti.genomes.size());
        orders += '\t';
        appendUnsigned(orders, ti.order.size());
        orders += '\t';
        for (std::size_t k = 0; k < ti.order.size(); ++k) {
            if (k) orders += ' ';
            appendSignedUnit(orders, m, ti.order[k]);
        }
        orders += '\n';
    }
    result.files.emplace_back(".type_orders.tsv", std::move(orders));

    std::string inv = "inversion\tstart\tend\tlength\tunits\torigin_offset\tterminus_offset\tcarriers\tgenomes\n";
    // Positions here are doubled so that a centre lying between two bases stays a whole number.
    // The offsets are divided by L2, also doubled, so the factor cancels out.
    const Wide L2 = 2 * static_cast<Wide>(L);
    const Wide o2 = 2 * static_cast<Wide>(opt.origin);
    // With no terminus given, the point opposite the origin is used: L2 / 2 is half a circle in
    // doubled units. For L = 1000 and origin 100, t2 is 1200, that is position 600.
    const Wide t2 = opt.terminus ? 2 * static_cast<Wide>(*opt.terminus) : o2 + L2 / 2;
    for (std::size_t i = 0; i < m.inversions.size(); ++i) {
        const Inversion& v = m.inversions[i];
        const std::int64_t start = m.units[v.first].start, end = wrapped(m.units[v.last].end, L);
        const std::uint64_t len = arcLength(start, end, static_cast<std::uint64_t>(L));
        // Units are counted round the circle when the inversion passes the end of the unit list:
        // of 10 units, first 8 and last 1 cover 8, 9, 0 and 1, and 10 - 8 + 1 + 1 = 4.
        const std::size_t count = v.last >= v.first ? v.last - v.first + 1 : m.units.size() - v.first + v.last + 1;
        inv += 'I';
        appendUnsigned(inv, i + 1);
        inv += '\t';
        appendInt(inv, start);
        inv += '\t';
        appendInt(inv, end);
        inv += '\t';
        appendUnsigned(inv, len);
        inv += '\t';
        appendUnsigned(inv, count);
        const Wide c2 = twiceCentre(start, len);
        inv += '\t';
        appendFraction(inv, circularOffset(c2, o2, L2), L2);
        inv += '\t';
        appendFraction(inv, circularOffset(c2, t2, L2), L2);
        inv += '\t';
        appendUnsigned(inv, v.carriers.size());
        inv += '\t';
        for (std::size_t k = 0; k < v.carriers.size(); ++k) {
            if (k) inv += ',';
            appendCell(inv, m.genomes[v.carriers[k]].name);
        }
        inv += '\n';
    }
    result.files.emplace_back(".inversions.tsv", std::move(inv));

    // The table exists only when repeats were asked for in the model; with repeats but no
    // insertions it still appears, with its header alone.
    if (m.repeats) {
        std::string ins = "insertion\tref_start\tref_end\tin_reference\tfamily\tlength\tunit\tcarriers\tgenomes\n";
        for (std::size_t i = 0; i < m.insertions.size(); ++i) {
            const Insertion& x = m.insertions[i];
            ins += 'R';
            appendUnsigned(ins, i + 1);
            ins += '\t';
            appendInt(ins, x.start);
            ins += '\t';
            appendInt(ins, x.end);
            ins += x.inReference ? "\tyes\t" : "\tno\t";
            appendCell(ins, x.family);
            ins += '\t';
            appendInt(ins, x.length);
            ins += '\t';
            // An index past the last unit means the insertion lies in no unit, shown as a dot.
            ins += x.unit < m.units.size() ? m.units[x.unit].id : std::string(".");
            ins += '\t';
            appendUnsigned(ins, x.carriers.size());
            ins += '\t';
            for (std::size_t k = 0; k < x.carriers.size(); ++k) {
                if (k) ins += ',';
                appendCell(ins, m.genomes[x.carriers[k]].name);
            }
            ins += '\n';
        }
        result.files.emplace_back(".insertions.tsv", std::move(ins));
    }

    result.files.emplace_back(".breakpoints.tsv", matrix(m, m.breakpoints));
    result.files.emplace_back(".dcj.tsv", matrix(m, m.dcj));
    result.files.emplace_back(".tree.nwk", m.newick);
}

}  // namespace spine::cohort
