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
#include <string>
#include <string_view>
#include <vector>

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

// "PROG: cannot open PATH: REASON", "PROG: error reading PATH: REASON",
// "PROG: PATH: line N: WHAT" or "PROG: PATH: WHAT" on err.
void reportReplicationProblem(Output& err, std::string_view prog, std::string_view path,
                              const ReplicationProblem& p);

}  // namespace spine
