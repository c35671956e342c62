/*
 * Reads a genome once, record by record, and turns each record into a table line of name and
 * length, into running totals and, when asked, into FASTA. run() checks the arguments and opens
 * the optional files before reading, and one callback then feeds all of these. The table reaches
 * standard output only after the genome was read in full, and the files are committed last, so a
 * failure before that point returns with neither of them committed.
 */
#include "prepare.hpp"

#include <string>

#include "atomicfile.hpp"
#include "genome.hpp"
#include "options.hpp"
#include "report.hpp"

namespace spine::prepare {

namespace {

constexpr OptionSpec kOptions[] = {{"fasta", 0, true}, {"info", 0, true}, {"name", 0, true}};

// open() returns 0 or an error number, which goes into the message.
bool openOutput(AtomicFile& file, const char* path, Output& err) {
    if (const int e = file.open(path)) {
        reportCreateError(err, kProgram, path, e);
        return false;
    }
    return true;
}

bool commitOutput(AtomicFile& file, const char* path, Output& err) {
    if (const int e = file.commit()) {
        reportFileWriteError(err, kProgram, path, e);
        return false;
    }
    return true;
}

bool validName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == '\t' || c == '\n' || c == '\r') return false;
    return true;
}

}  // namespace

void writeFastaRecord(Output& out, std::string_view name, std::string_view bases) {
    out.put('>');
    out.put(name);
    out.put('\n');
    // A record of 200 bases gives lines of 80, 80 and 40, as substr() stops at the end; one
    // without bases gets its header line alone.
    for (std::size_t at = 0; at < bases.size(); at += kFastaLine) {
        out.put(bases.substr(at, kFastaLine));
        out.put('\n');
    }
}

std::string genomeName(std::string_view path) { return genomeFileName(path); }

int run(std::span<const char* const> args, Output& out, Output& err) {
    CommandLine cl(kProgram, kUsage, kOptions, {"GENOME"});
    if (auto status = cl.parse(args, out, err)) return *status;
    const char* path = cl.operands()[0];
    const char* fastaPath = cl.value("fasta");
    const char* infoPath = cl.value("info");
    const char* nameArg = cl.value("name");
    if (nameArg && !infoPath) return cl.fail(err, "--name names the genome in the --info table: give --info too");
    for (const char* p : {fastaPath, infoPath})
        if (p && *p == '\0') return cl.fail(err, "an output file needs a name");
    const std::string name = nameArg ? std::string(nameArg) : genomeName(path);
    // The default name is tested too, since a file name may hold a tab, which would add a column
    // to the table.
    if (infoPath && !validName(name)) return cl.fail(err, "--name needs a name without tabs or line ends");

    AtomicFile fasta, info;
    // Opened before the genome is read, so a path that cannot be created is reported without a
    // long wait.
    if (fastaPath && !openOutput(fasta, fastaPath, err)) return 1;
    if (infoPath && !openOutput(info, infoPath, err)) return 1;

    // The record table goes to standard output only once the whole genome has
    // been read: a refused genome leaves nothing there.
    std::string table;
    std::int64_t records = 0, length = 0;
    GenomeProblem problem;
    GenomeFormat format = GenomeFormat::Fasta;
    const bool ok = streamGenome(
        path, fastaPath ? GenomeNeeds::Sequences : GenomeNeeds::Lengths,
        [&](const GenomeRecord& r, std::string_view bases) {
            table += r.name;
            table += '\t';
            table += std::to_string(r.length);
            table += '\n';
            ++records;
            length += r.length;
            if (fastaPath) writeFastaRecord(fasta.out(), r.name, bases);
            return true;
        },
        problem, &format);
    if (!ok) {
        reportGenomeProblem(err, kProgram, path, problem);
        return 1;
    }
    // The counts and the format are complete only now, after the last record.
    if (infoPath) {
        Output& o = info.out();
        o.put("genome\tformat\trecords\tlength\n");
        o.put(name);
        o.put('\t');
        o.put(genomeFormatName(format));
        o.put('\t');
        o.putInt(records);
        o.put('\t');
        o.putInt(length);
        o.put('\n');
    }
    out.put(table);
    // Standard output is finished first: if it fails, the run ends before either file is
    // committed.
    if (finishOutput(out, err, kProgram) != 0) return 1;
    if (fastaPath && !commitOutput(fasta, fastaPath, err)) return 1;
    if (infoPath && !commitOutput(info, infoPath, err)) return 1;
    return 0;
}

}  // namespace spine::prepare
