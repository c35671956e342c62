// The genome reader (common/genome) and spineGenome's FASTA on arbitrary
// bytes, read as a file (plain or gzip, through zlib) and, when not gzip, from
// memory. Read either way, a file gets one verdict; a genome that is taken has
// records of at least one base, names given once and without blanks, offsets
// laid end to end, and sequences of nucleotide letters as long as the records
// say; written as FASTA by spineGenome and read again it is the same genome. A
// refused one is refused with the line or the file named.
#include <cstdint>
#include <set>
#include <string>

#include "fuzz_util.hpp"
#include "genome.hpp"
#include "prepare.hpp"

using namespace spine;
using fuzz::require;

namespace {

bool sameRecords(const Genome& a, const Genome& b) {
    if (a.records.size() != b.records.size() || a.length != b.length) return false;
    for (std::size_t i = 0; i < a.records.size(); ++i)
        if (a.records[i].name != b.records[i].name || a.records[i].length != b.records[i].length) return false;
    return true;
}

bool sameProblem(const GenomeProblem& a, const GenomeProblem& b) {
    return a.kind == b.kind && a.line == b.line && a.what == b.what;
}

void checkTaken(const Genome& g, bool sequences) {
    require(!g.records.empty(), "a genome taken has records");
    std::set<std::string> names;
    std::int64_t at = 0;
    for (std::size_t i = 0; i < g.records.size(); ++i) {
        const GenomeRecord& r = g.records[i];
        require(r.length > 0, "every record has bases");
        require(!r.name.empty(), "every record has a name");
        require(names.insert(r.name).second, "no name twice");
        if (g.format != GenomeFormat::Index)
            require(r.name.find_first_of(" \t\r\n\v\f") == std::string::npos, "names hold no blanks");
        require(r.offset == at, "records laid end to end");
        at += r.length;
        if (sequences) {
            require(static_cast<std::int64_t>(g.sequences[i].size()) == r.length, "a sequence as long as its record");
            require(g.sequences[i].find_first_not_of("ACGTURYSWKMBDHVNXacgturyswkmbdhvnx") == std::string::npos,
                    "sequences hold nucleotide letters only");
        }
    }
    require(at == g.length, "the genome's length is its records'");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fuzz::MemFile file(data, size);
    const bool gzip = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
    for (GenomeNeeds needs : {GenomeNeeds::Lengths, GenomeNeeds::Sequences}) {
        const bool sequences = needs == GenomeNeeds::Sequences;
        Genome g;
        GenomeProblem p;
        const bool ok = readGenome(file.path(), needs, g, p);
        if (!gzip) {
            Genome m;
            GenomeProblem mp;
            const bool mok = readGenomeText(bytes, file.path(), needs, m, mp);
            require(mok == ok, "file and memory give one verdict");
            require(ok ? sameRecords(g, m) : sameProblem(p, mp), "file and memory give one result");
        }
        if (!ok) {
            require(p.kind != GenomeProblem::Kind::None && p.kind != GenomeProblem::Kind::Open, "a refusal says why");
            require(!p.what.empty(), "a refusal has a message");
            if (p.kind == GenomeProblem::Kind::Line) require(p.line >= 1, "a refusal names the line");
            require(g.records.empty(), "nothing is kept of a refused genome");
            continue;
        }
        checkTaken(g, sequences);
        if (!sequences) continue;
        // spineGenome's FASTA of it, read again: the same genome.
        std::string fasta;
        {
            Output o(&fasta);
            for (std::size_t i = 0; i < g.records.size(); ++i)
                prepare::writeFastaRecord(o, g.records[i].name, g.sequences[i]);
        }
        Genome again;
        GenomeProblem ap;
        require(readGenomeText(fasta, "again.fasta", GenomeNeeds::Sequences, again, ap), "its FASTA reads again");
        require(sameRecords(g, again) && g.sequences == again.sequences, "its FASTA is the same genome");
    }
    return 0;
}
