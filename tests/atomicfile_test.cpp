// A named output written whole or not at all: replaced by rename when it is a
// regular file, written straight to when it is a pipe or a device, and a link
// to a file stays a link.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "atomicfile.hpp"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("atomicfile_test_" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AtomicFile, ReplacesWholeOrLeavesAlone) {
    Scratch s;
    const fs::path p = s.dir / "out.tsv";
    std::ofstream(p) << "old\n";
    {
        spine::AtomicFile f;
        ASSERT_EQ(f.open(p.string()), 0);
        f.out().put("half");
    }  // never committed
    EXPECT_EQ(slurp(p), "old\n");
    spine::AtomicFile f;
    ASSERT_EQ(f.open(p.string()), 0);
    f.out().put("new\n");
    ASSERT_EQ(f.commit(), 0);
    EXPECT_EQ(slurp(p), "new\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(s.dir), fs::directory_iterator()), 1);
}

TEST(AtomicFile, FollowsLinksAndWritesIntoPipes) {
    Scratch s;
    const fs::path target = s.dir / "real.tsv", link = s.dir / "link.tsv";
    std::ofstream(target) << "old\n";
    fs::create_symlink(target, link);
    {
        spine::AtomicFile f;
        ASSERT_EQ(f.open(link.string()), 0);
        f.out().put("through the link\n");
        ASSERT_EQ(f.commit(), 0);
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(slurp(target), "through the link\n");

    // A named pipe (as /dev/stderr or /dev/null would be) is not replaced by a file.
    const fs::path fifo = s.dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        spine::AtomicFile f;
        ASSERT_EQ(f.open(fifo.string()), 0);
        f.out().put("into the pipe\n");
        ASSERT_EQ(f.commit(), 0);
    }
    char buf[64] = {};
    EXPECT_EQ(::read(reader, buf, sizeof buf), 14);
    EXPECT_EQ(std::string(buf), "into the pipe\n");
    ::close(reader);
    struct stat st;
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
