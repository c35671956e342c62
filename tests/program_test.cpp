// The frame around every program: running out of memory is a message and
// exit status 1; everything else passes through untouched.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "program.hpp"

using namespace spine;

namespace {

// The body returns 3, which is neither 0 nor the status 1 of the memory cases, so the frame can
// only pass this test by handing the body's own status back.
int writesThenReturns3(std::span<const char* const>, Output& out, Output&) {
    out.put("partial");
    return 3;
}
int writesThenBadAlloc(std::span<const char* const>, Output& out, Output&) {
    out.put("partial");
    throw std::bad_alloc();
}
// std::length_error derives from std::logic_error, not from std::bad_alloc, so a frame that caught
// bad_alloc alone would let this one through.
int writesThenLengthError(std::span<const char* const>, Output& out, Output&) {
    out.put("partial");
    std::vector<int> v;
    v.reserve(v.max_size() + 1);  // throws std::length_error before allocating
    return 0;
}
int countsArgs(std::span<const char* const> args, Output& out, Output&) {
    // The arguments are put without separators, so {"a", "bc"} comes out as "abc" and the status
    // is 2.
    for (const char* a : args) out.put(a);
    return static_cast<int>(args.size());
}

}  // namespace

TEST(Program, OutOfMemoryIsAMessageAndStatus1) {
    struct Case {
        const char* what;
        ProgramBody body;
        int status;
        std::string err;
    } cases[] = {
        {"normal return", writesThenReturns3, 3, ""},
        {"bad_alloc", writesThenBadAlloc, 1, "spineTest: out of memory\n"},
        {"length_error", writesThenLengthError, 1, "spineTest: out of memory\n"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        Output o(&out), e(&err);
        const char* args[] = {"x"};
        EXPECT_EQ(runGuarded("spineTest", c.body, args, o, e), c.status) << c.what;
        // Both Outputs are flushed before the strings are compared, because text may still wait in
        // their buffers; "partial" was put before the throw and has to survive it.
        e.flush();
        o.flush();
        EXPECT_EQ(err, c.err) << c.what;
        EXPECT_EQ(out, "partial") << c.what << ": what was written before is kept";
    }
}

TEST(Program, ArgumentsPassThrough) {
    std::string out, err;
    Output o(&out), e(&err);
    const char* args[] = {"a", "bc"};
    EXPECT_EQ(runGuarded("p", countsArgs, args, o, e), 2);
    o.flush();
    EXPECT_EQ(out, "abc");
    EXPECT_EQ(err, "");
}
