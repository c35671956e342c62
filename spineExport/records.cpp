// A genome's records: from the genome file (or its index) through
// common/genome, or from spineOrient's map through common/orientmap.
#include "export.hpp"
#include "genome.hpp"
#include "orientmap.hpp"

namespace spine::exporter {

bool loadRecords(const char* path, Genome& genome, Output& err) {
    std::vector<Record> records;
    GenomeProblem problem;
    const bool ok = streamGenome(
        path, GenomeNeeds::Lengths,
        [&records](const GenomeRecord& r, std::string_view) {
            // Start and order stay 0 here because concatenated() works them out from the order of
            // this vector, so records must be appended as they arrive.
            records.push_back(Record{r.name, 0, r.length, false, 0});
            return true;
        },
        problem);
    if (!ok) {
        reportGenomeProblem(err, kProgram, path, problem);
        return false;
    }
    // Assigned only after the whole file was read: on failure the caller's genome is unchanged.
    genome = Genome::concatenated(std::move(records));
    return true;
}

bool loadMap(const char* path, Genome& genome, Output& err) {
    std::vector<orientmap::Entry> entries;
    orientmap::Problem problem;
    if (!orientmap::readMapFile(path, entries, problem)) {
        orientmap::reportMapProblem(err, kProgram, path, problem);
        return false;
    }
    std::vector<Record> records;
    records.reserve(entries.size());
    // newStart is the record's place in the oriented genome, which is what the listing's
    // coordinates refer to. The names are moved out, so entries must not be used for them
    // afterwards.
    for (orientmap::Entry& e : entries) records.push_back(Record{std::move(e.name), e.newStart, e.length, e.turned, 0});
    genome = Genome::placed(std::move(records));
    return true;
}

}  // namespace spine::exporter
