// Reading the aligner's backbone file, checked row by row against genome 2.
#include "listingrow.hpp"
#include "orient.hpp"
#include "report.hpp"

namespace spine::orient {

// Items are appended in file order, and each refers to its text by offset into bb.text, so the
// reference survives when the string grows. A false return leaves the rows read before the fault
// in bb.
bool readBackbone(LineReader& in, std::string_view name, std::string_view genomeName,
                  std::span<const Record> records, Backbone& bb, Output& err) {
    std::int64_t total = 0;
    for (const Record& r : records) total += r.length;
    std::string_view line, f[4];
    LineReader::Status st;
    while ((st = in.next(line)) == LineReader::Status::Line) {
        Backbone::Item item;
        // A header keeps its whole line and a default row, so later steps must test the header
        // flag before using the row.
        if (backbone::isHeader(line)) {
            item.header = true;
            item.textAt = bb.text.size();
            item.textLen = line.size();
            bb.text.append(line);
            bb.items.push_back(item);
            continue;
        }
        const backbone::RowCheck check = backbone::parseRow(line, item.row, f);
        if (check.fault != backbone::RowCheck::Fault::None) {
            backbone::reportBadRow(err, kProgram, name, in.lineNumber(), check, item.row);
            return false;
        }
        const Row& r = item.row;
        if (backbone::hasGenome2(r)) {
            // The end farther from zero, sign kept for the message: -900 and -400 give -900. If it
            // fits within the total, so does the other end.
            const std::int64_t far = r.l2 < 0 ? std::min(r.l2, r.r2) : std::max(r.l2, r.r2);
            if (magnitude(far) > static_cast<std::uint64_t>(total)) {
                putLinePrefix(err, kProgram, name, in.lineNumber());
                err.put("genome-2 end ");
                err.putInt(far);
                err.put(" lies beyond the end of genome 2 (");
                err.putInt(total);
                err.put(" bp in ");
                err.put(genomeName);
                err.put("): the backbone and the genome do not belong together\n");
                err.flush();
                return false;
            }
            // Only the genome-1 text is copied; the genome-2 ends are rewritten.
            item.textLen = f[0].size() + 1 + f[1].size();
        } else {
            item.textLen = line.size();
        }
        // The offset must be taken before the append, while the size still marks where this text
        // begins.
        item.textAt = bb.text.size();
        bb.text.append(line.substr(0, item.textLen));
        bb.items.push_back(item);
    }
    // The loop also stops on a read error, so without this test a truncated read would pass for a
    // complete backbone.
    if (st == LineReader::Status::Error) {
        reportReadError(err, kProgram, name, in.error());
        return false;
    }
    return true;
}

}  // namespace spine::orient
