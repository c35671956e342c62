// The three passes of spineTrace over a HomBlk file.
//
// Rows are keyed by the text of column 0, a row's genome-1 start. Each distinct
// key is interned once in the first pass and what is known per key (whether a
// row with it is reverse, its collinear block, its two circular numbers) lives
// in arrays indexed by the key's id; what is known per block (its length, its
// first row, its rank, its ends, whether it is on the backbone) in arrays
// indexed by the id of the block's name, the column-5 text of its first row.
// The first pass also records each row's key id by row ordinal, so the later
// passes find a row's entry without hashing again; they check that column 0
// still holds the same text, which catches a file that changed between the
// passes.
#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "bigalloc.hpp"
#include "decimal.hpp"
#include "homblock.hpp"
#include "intern.hpp"
#include "keys.hpp"
#include "lines.hpp"
#include "report.hpp"
#include "text.hpp"
#include "trace.hpp"

namespace spine::trace {

namespace {

constexpr std::size_t kFields = 6;
constexpr std::uint32_t kNone = TextInterner::kNone;
constexpr std::int64_t kMaxRows = 0xfffffffe;

// Where each pass reads the file from: the file by its name, opened afresh, or
// (for a pipe, which cannot be read twice) the copy taken by the first pass.
struct Source {
    const char* path = nullptr;      // opened by name when set
    int firstFd = -1;                // the first opening, used by the first pass
    std::string_view memory;         // otherwise read from here
    std::span<const std::string_view> perPass;  // tests: what each pass finds
    int pass = 0;
    std::string copy;                // owns memory for a pipe
    std::size_t sizeHint = 0;        // bytes, for reservations
};

enum class Stop { Done, Failed };

class Tracer {
public:
    Tracer(Source& src, std::string_view path, Output& out, Output& err)
        : src_(src), path_(path), out_(out), err_(err) {}

    int run() {
        if (firstPass() == Stop::Failed) return 1;
        rank();
        if (secondPass() == Stop::Failed) return 1;
        select();
        if (thirdPass() == Stop::Failed) return 1;
        return finishOutput(out_, err_, kProgram);
    }

private:
    // Opens the input for a pass; on failure prints the open message.
    std::unique_ptr<LineReader> open() {
        const int pass = src_.pass++;
        if (!src_.perPass.empty()) return std::make_unique<LineReader>(src_.perPass[static_cast<std::size_t>(pass)]);
        if (!src_.path) return std::make_unique<LineReader>(src_.memory);
        int fd = src_.firstFd >= 0 ? src_.firstFd : openInput(src_.path);
        src_.firstFd = -1;
        if (fd < 0) {
            failToOpen(out_, err_, kProgram, "Error happened in opening ", path_, kUsage);
            return nullptr;
        }
        return std::make_unique<LineReader>(fd);
    }

    Stop readFailed(const LineReader& in) {
        failReading(out_, err_, kProgram, path_, in.error());
        return Stop::Failed;
    }

    Stop changed() {
        out_.flush();
        reportChangedInput(err_, kProgram, path_);
        return Stop::Failed;
    }

    // Pass 1: group forward rows into collinear blocks.
    Stop firstPass() {
        auto in = open();
        if (!in) return Stop::Failed;
        // Reserve address space by the file size (a row takes at least 12 bytes);
        // pages are only used as rows arrive, and nothing is copied while growing.
        std::size_t maxRows = src_.sizeHint / 12 + 16;
        keys_.reserve(maxRows);
        blockNames_.reserve(src_.sizeHint, maxRows);
        rowKey_.reserve(maxRows);
        reverseMark_.reserve(maxRows);
        blockOf_.reserve(maxRows);

        CollinearRuns runs;
        std::uint32_t blockName = kNone;
        std::string_view line, f[kFields];
        LineReader::Status st;
        while ((st = in->next(line)) == LineReader::Status::Line) {
            ++rowCount_;
            std::size_t nf = splitTabs(line, f, kFields);
            if (nf < kFields) {
                reportTooFewFields(err_, kProgram, path_, in->lineNumber(), kFields, nf);
                return Stop::Failed;
            }
            if (rowCount_ >= kMaxRows) {  // row ordinals and ids are 32-bit
                reportFileProblem(err_, kProgram, path_, "more than 4294967294 rows");
                return Stop::Failed;
            }
            std::uint32_t key = keys_.intern(f[0]);
            if (key == reverseMark_.size()) {
                reverseMark_.push_back(0);
                blockOf_.push_back(kNone);
            }
            rowKey_.push_back(key);

            if (containsChar(f[3], '-')) {  // reverse row: labelled RC, breaks any run
                reverseMark_[key] = 1;
                runs.reverseRow();
                continue;
            }
            const std::int64_t ordinal2 = genome2Ordinal(f[5], scratch_);
            const std::int64_t rowLen = wrapAdd(wrapSub(parseDecimal(f[1]), parseDecimal(f[0])), 1);
            // A block is known by the name of its first row; a later block that
            // starts with the same name takes over the name's length and first row.
            if (runs.startsBlock(ordinal2)) {
                blockName = blockNames_.intern(f[5]);
                if (blockName == blockLength_.size()) {
                    blockLength_.push_back(0);
                    blockFirstRow_.push_back(0);
                }
                blockLength_[blockName] = rowLen;
                blockFirstRow_[blockName] = rowCount_;
            } else {
                blockLength_[blockName] = wrapAdd(blockLength_[blockName], rowLen);
            }
            blockOf_[key] = blockName;
        }
        if (st == LineReader::Status::Error) return readFailed(*in);
        rowTotal_ = rowCount_;
        // Later passes reach rows by ordinal; the lookup tables can go.
        keys_.dropIndex();
        blockNames_.dropIndex();
        return Stop::Done;
    }

    // Rank collinear blocks by total length, longest first; equal totals by the
    // line of their first row, earliest first, so a run is reproducible.
    void rank() {
        const std::uint32_t n = blockNames_.size();
        // Sort (length, first line << 32 | name) pairs: contiguous records sort
        // much faster than ids compared through lookups. Rows are counted in
        // 32 bits, so first lines fit above the name id.
        {
            struct ByLength {
                std::int64_t length;
                std::uint64_t lineAndName;
            };
            BigArray<ByLength> byLen(n);
            for (std::uint32_t i = 0; i < n; ++i)
                byLen[i] = {blockLength_[i], static_cast<std::uint64_t>(blockFirstRow_[i]) << 32 | i};
            std::sort(byLen.begin(), byLen.end(), [](const ByLength& a, const ByLength& b) {
                return a.length != b.length ? a.length > b.length : a.lineAndName < b.lineAndName;
            });
            nameByRank_.resize(n);
            for (std::uint32_t r = 0; r < n; ++r) nameByRank_[r] = static_cast<std::uint32_t>(byLen[r].lineAndName);
        }
        rankOf_.resize(n);
        for (std::uint32_t r = 0; r < n; ++r) rankOf_[nameByRank_[r]] = r;
        if (n > 0) {
            origin1_ = blockFirstRow_[nameByRank_[0]];
            origin2_ = genome2Ordinal(blockNames_.text(nameByRank_[0]), scratch_);
        }
        std::vector<std::int64_t>().swap(blockLength_);
        std::vector<std::int64_t>().swap(blockFirstRow_);
        std::vector<std::uint32_t>().swap(nameByRank_);
    }

    // Circular number of position x when the circle of `all` positions starts at
    // `origin`: origin gets 1, positions below it continue after the end.
    static std::int64_t circular(std::int64_t x, std::int64_t origin, std::int64_t all) {
        std::int64_t back = wrapSub(origin, 1);
        return x < origin ? wrapAdd(wrapSub(all, back), x) : wrapSub(x, back);
    }

    // Reads the file again, checks that every row is the one the first pass saw
    // at the same ordinal (same column 0, still six fields, same row count), and
    // hands each to onRow with its ordinal and key id.
    template <class Fn>
    Stop replay(Fn&& onRow) {
        auto in = open();
        if (!in) return Stop::Failed;
        std::string_view line, f[kFields];
        LineReader::Status st;
        std::size_t row = 0;
        while ((st = in->next(line)) == LineReader::Status::Line) {
            if (row == rowKey_.size()) return changed();
            std::size_t nf = splitTabs(line, f, kFields);
            const std::uint32_t key = rowKey_[row];
            if (nf < kFields || !keys_.matches(key, f[0])) return changed();
            ++row;
            onRow(static_cast<std::int64_t>(row), key, line, f);
            if (out_.failed()) break;
        }
        if (st == LineReader::Status::Error) return readFailed(*in);
        if (!out_.failed() && row != rowKey_.size()) return changed();
        return Stop::Done;
    }

    // Pass 2: circular numbers of every row and of every block's last row.
    Stop secondPass() {
        // Every key gets its numbers in this pass: no need to clear them first.
        circular1_.resize(reverseMark_.size());
        circular2_.resize(reverseMark_.size());
        // The blocks' circular ends go straight into arrays by length rank, the
        // order in which the selection visits them.
        blockEnd1_.assign(blockNames_.size(), 0);
        blockEnd2_.assign(blockNames_.size(), 0);
        return replay([&](std::int64_t rowOrdinal, std::uint32_t key, std::string_view, const std::string_view* f) {
            const std::int64_t c1 = circular(rowOrdinal, origin1_, rowTotal_);
            const std::int64_t c2 = circular(genome2Ordinal(f[5], scratch_), origin2_, rowTotal_);
            circular1_[key] = c1;
            circular2_[key] = c2;
            const std::uint32_t b = blockOf_[key];
            if (b != kNone && !blockNames_.text(b).empty()) {
                blockEnd1_[rankOf_[b]] = c1;
                blockEnd2_[rankOf_[b]] = c2;
            }
        });
    }

    void select() {
        backboneByRank_ = selectBackbone(blockEnd1_, blockEnd2_);
        blockEnd1_.release();
        blockEnd2_.release();
    }

    // Pass 3: the listing.
    Stop thirdPass() {
        return replay([&](std::int64_t, std::uint32_t key, std::string_view line, const std::string_view*) {
            out_.put(line);
            out_.put('\t');
            out_.putInt(circular1_[key]);
            out_.put('\t');
            out_.putInt(circular2_[key]);
            out_.put('\t');
            const std::uint32_t b = blockOf_[key];
            if (reverseMark_[key]) {
                out_.put("RC");
            } else if (b == kNone || !backboneByRank_[rankOf_[b]]) {
                out_.put("HOM");
            } else {
                out_.put(blockNames_.text(b));
            }
            out_.put('\n');
        });
    }

    Source& src_;
    std::string_view path_;
    Output& out_;
    Output& err_;
    std::string scratch_;

    // Per key (genome-1 start).
    KeyTable keys_;                             // column-0 texts
    BigArray<std::uint8_t> reverseMark_;       // 1: a row with this key is reverse (labelled RC)
    BigArray<std::uint32_t> blockOf_;          // the key's collinear block (name id), kNone for none
    BigArray<std::int64_t> circular1_, circular2_;  // circular genome-1 and genome-2 numbers
    BigArray<std::uint32_t> rowKey_;           // row ordinal - 1 -> key

    // Per collinear block, by the id of its name (the column-5 text of its first row).
    TextInterner blockNames_;
    std::vector<std::int64_t> blockLength_;     // total genome-1 length of its rows
    std::vector<std::int64_t> blockFirstRow_;   // ordinal of its first row
    std::vector<std::uint32_t> nameByRank_;     // rank - 1 -> name (ranking only)
    BigArray<std::uint32_t> rankOf_;           // name -> rank - 1, longest first
    // By rank - 1: the circular genome-1 and genome-2 numbers of each block's
    // last row, and whether the block is on the backbone.
    BigArray<std::int64_t> blockEnd1_, blockEnd2_;
    std::vector<std::uint8_t> backboneByRank_;

    std::int64_t rowCount_ = 0, rowTotal_ = 0;  // rows read so far; rows in the file
    // Where both circles start: the row ordinal and the genome-2 ordinal of the
    // first row of the longest block.
    std::int64_t origin1_ = 0, origin2_ = 0;
};

}  // namespace

int runOnBytes(std::string_view data, std::string_view path, Output& out, Output& err) {
    Source src;
    src.memory = data;
    src.sizeHint = data.size();
    return Tracer(src, path, out, err).run();
}

int runOnPasses(std::span<const std::string_view> perPass, std::string_view path, Output& out, Output& err) {
    Source src;
    src.perPass = perPass;
    return Tracer(src, path, out, err).run();
}

int run(std::span<const char* const> args, Output& out, Output& err) {
    if (args.empty()) return failWithMessage(out, err, kProgram, {kUsage});
    const char* path = args[0];
    Source src;
    bool regular = false;
    int fd = openInput(path, &regular);
    if (fd < 0) return failToOpen(out, err, kProgram, "Error happened in opening ", path, kUsage);
    if (regular) {
        struct stat st;
        if (::fstat(fd, &st) == 0) src.sizeHint = static_cast<std::size_t>(st.st_size);
        src.firstFd = fd;  // the later passes open the file again by its name
        src.path = path;
    } else {
        // A pipe or terminal can be read only once: keep a copy for all passes.
        int e = readAll(fd, src.copy);
        ::close(fd);
        if (e) return failReading(out, err, kProgram, path, e);
        src.memory = src.copy;
        src.sizeHint = src.copy.size();
    }
    return Tracer(src, path, out, err).run();
}

}  // namespace spine::trace
