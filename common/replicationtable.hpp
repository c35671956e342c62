// The replication table: where each genome's replication starts and ends, as
// spineOrigin writes it and spineStats and spinePlot read it.
//
// Tab-separated, a header line naming the columns, then one row per genome:
//
//   genome length record origin terminus confidence skew amplitude fit arms dnaa_boxes
//
// genome is the genome's name, length its bases (all records), origin and
// terminus positions from 1 along the records in file order, or NA with the
// confidence "unknown". The readers need only the columns genome, length,
// origin, terminus and confidence, found by name in the header, so columns may
// be added later without breaking them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orientmap.hpp"
#include "output.hpp"

namespace spine {

enum class Confidence { Unknown, Low, Medium, High };

// "unknown", "low", "medium", "high".
std::string_view confidenceName(Confidence c) noexcept;

inline constexpr std::string_view kReplicationColumns[] = {
    "genome", "length", "record", "origin", "terminus", "confidence", "skew", "amplitude", "fit", "arms", "dnaa_boxes",
};

struct ReplicationRow {
    std::string genome;
    std::int64_t length = 0;
    bool known = false;          // origin and terminus are positions (else NA, unknown)
    std::int64_t origin = 0;     // 1..length when known
    std::int64_t terminus = 0;
    Confidence confidence = Confidence::Unknown;
    std::uint64_t line = 0;      // line of the row in its file
};

// Reads a replication table from path into rows. On a fault returns false with
// a message, and the line it is about in *line (0: the file as a whole; the
// message then may start with the reason an open or read failed, errnum set).
struct ReplicationProblem {
    int errnum = 0;         // the open or read failed: its errno
    std::uint64_t line = 0; // a fault in a line of the file
    std::string what;
};
bool readReplicationTable(const char* path, std::vector<ReplicationRow>& rows, ReplicationProblem& problem);
// The same on text already in memory.
bool readReplicationText(std::string_view text, std::vector<ReplicationRow>& rows, ReplicationProblem& problem);

// The one row of a table that describes one genome: false (with the problem)
// when the file holds no row or more than one.
bool readReplicationRow(const char* path, ReplicationRow& row, ReplicationProblem& problem);

// Where the origin a program used came from: its default (position 1), the
// command line (--origin1/--origin2), or a replication table's estimate.
enum class OriginSource { Default, Given, Estimated };
// "default", "given", "estimated".
std::string_view originSourceName(OriginSource s) noexcept;

// The one row of the table at path for a genome of the given length (when
// known; lengthName, e.g. "--length1", names where it came from), its origin
// and terminus carried through spineOrient's map when map is not empty (genome
// 2 as it was turned and ordered: the table gives positions in the genome's
// file). A table of another length than the genome's, or than the map's, is a
// fault: a table of another genome.
bool readReplicationFor(const char* path, std::optional<std::int64_t> length, std::string_view lengthName,
                        std::span<const orientmap::Entry> map, ReplicationRow& row, ReplicationProblem& problem);

// "PROG: cannot open PATH: REASON", "PROG: error reading PATH: REASON",
// "PROG: PATH: line N: WHAT" or "PROG: PATH: WHAT" on err.
void reportReplicationProblem(Output& err, std::string_view prog, std::string_view path,
                              const ReplicationProblem& p);

}  // namespace spine
