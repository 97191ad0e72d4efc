#include <gtest/gtest.h>

#include <fcntl.h>
#include <libdeflate.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "EntryDeflater.h"
#include "FolderZip.h"
#include "StreamJoin.h"

namespace {

using Bytes = std::vector<unsigned char>;
constexpr std::size_t kPiece = kelpra::EntryDeflater::kPieceBytes;

// Inflates a raw deflate stream; fails the test unless it ends exactly at
// the stream's last byte.
Bytes Inflate(const Bytes& stream) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
    Bytes out;
    unsigned char chunk[1 << 16];
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        result = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    }
    EXPECT_EQ(result, Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u) << "bytes after the end of the stream";
    inflateEnd(&z);
    return out;
}

// XML-like text that compresses well but not trivially.
Bytes Text(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(size + 64);
    while (out.size() < size) {
        const std::string run = "<w:r><w:t>" + std::to_string(rng() % 100000) + " l" +
                                std::to_string(rng() % 977) + "</w:t></w:r>";
        out.insert(out.end(), run.begin(), run.end());
    }
    out.resize(size);
    return out;
}

Bytes Noise(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(size);
    for (auto& b : out) b = static_cast<unsigned char>(rng());
    return out;
}

Bytes Compress(libdeflate_compressor* c, const Bytes& in) {
    Bytes out(libdeflate_deflate_compress_bound(c, in.size()) + kelpra::StreamJoin::kMaxAppended);
    out.resize(libdeflate_deflate_compress(c, in.data(), in.size(), out.data(), out.size()));
    return out;
}

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/kelpra-test-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string file(const std::string& name, const Bytes& data) const {
        const std::string path = path_ + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
        return path;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(StreamJoinTest, JoinedStreamsInflateToTheJoinedBytesAtEveryEndingBit) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    kelpra::StreamJoin join;
    std::mt19937 rng(7);
    std::set<int> endings;
    Bytes joined, expected;
    for (int i = 0; i < 400 && endings.size() < 8; ++i) {
        // Short runs over small alphabets end their last block anywhere in a byte.
        Bytes piece(1 + rng() % 300);
        const unsigned letters = 1 + rng() % 20;
        for (auto& b : piece) b = static_cast<unsigned char>('a' + rng() % letters);
        Bytes stream = Compress(c, piece);
        std::size_t size = stream.size();
        int unused = -1;
        ASSERT_TRUE(join.makeJoinable(stream.data(), size, stream.capacity(), piece.data(), piece.size(), unused));
        ASSERT_GE(unused, 0);
        ASSERT_LE(unused, 7);
        endings.insert(unused);
        joined.insert(joined.end(), stream.begin(), stream.begin() + static_cast<long>(size));
        expected.insert(expected.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(endings.size(), 8u) << "not every padding width was met";
    const Bytes last = Compress(c, Bytes{'e', 'n', 'd'});
    joined.insert(joined.end(), last.begin(), last.end());
    expected.insert(expected.end(), {'e', 'n', 'd'});
    EXPECT_EQ(Inflate(joined), expected);
    libdeflate_free_compressor(c);
}

TEST(StreamJoinTest, RefusesWhatItCannotJoinSafely) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    kelpra::StreamJoin join;
    const Bytes piece = Text(5000, 3);
    const Bytes good = Compress(c, piece);
    int unused = 0;
    struct Case {
        const char* what;
        Bytes stream;
        Bytes original;
        std::size_t room;
    };
    Bytes other = piece;
    other[4000] ^= 1;
    Bytes truncated(good.begin(), good.end() - 1);
    Bytes trailing = good;
    trailing.push_back(0);
    const Case cases[] = {
        {"other bytes than it was made from", good, other, good.size() + 5},
        {"fewer bytes than it was made from", good, Bytes(piece.begin(), piece.end() - 1), good.size() + 5},
        {"a cut stream", truncated, piece, truncated.size() + 5},
        {"a byte after the stream", trailing, piece, trailing.size() + 5},
        {"no room for the marker", good, piece, good.size() + 3},
    };
    for (const Case& k : cases) {
        Bytes stream = k.stream;
        stream.resize(k.room);
        std::size_t size = k.stream.size();
        EXPECT_FALSE(join.makeJoinable(stream.data(), size, k.room, k.original.data(), k.original.size(), unused))
            << k.what;
    }
    // The same joiner still works after refusals.
    Bytes stream = good;
    stream.resize(good.size() + 5);
    std::size_t size = good.size();
    EXPECT_TRUE(join.makeJoinable(stream.data(), size, stream.size(), piece.data(), piece.size(), unused));
    libdeflate_free_compressor(c);
}

struct EntryCase {
    const char* name;
    Bytes data;
};

std::vector<EntryCase> EntryCases() {
    Bytes mixed = Text(kPiece + 1000, 11);
    const Bytes noise = Noise(kPiece / 2, 12);
    mixed.insert(mixed.begin() + kPiece / 3, noise.begin(), noise.end());
    return {
        {"empty", {}},
        {"one byte", {'x'}},
        {"under the sample", Text(1000, 1)},
        {"a piece less one", Text(kPiece - 1, 2)},
        {"a piece", Text(kPiece, 3)},
        {"a piece and one", Text(kPiece + 1, 4)},
        {"incompressible, two pieces", Noise(kPiece + kPiece / 2, 5)},
        {"large, four pieces", Text(3 * kPiece + 12345, 6)},
        {"text and noise", mixed},
    };
}

TEST(EntryDeflaterTest, EveryEntryInflatesBackWithItsLengthAndCrc) {
    TempDir dir;
    kelpra::EntryDeflater deflater;  // one deflater for all, as in an archive
    for (const EntryCase& k : EntryCases()) {
        const std::string path = dir.file("entry", k.data);
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        Bytes stream;
        std::uint64_t size = 99;
        std::uint32_t crc = 99;
        const bool ok = deflater.deflate(fd, [&stream](const unsigned char* d, std::size_t n) {
            stream.insert(stream.end(), d, d + n);
            return true;
        }, size, crc);
        ::close(fd);
        ASSERT_TRUE(ok) << k.name;
        EXPECT_EQ(size, k.data.size()) << k.name;
        EXPECT_EQ(crc, static_cast<std::uint32_t>(crc32(0, k.data.data(), static_cast<uInt>(k.data.size()))))
            << k.name;
        EXPECT_TRUE(Inflate(stream) == k.data) << k.name;
    }
}

TEST(EntryDeflaterTest, AFailingSinkOrUnreadableFileFailsTheEntry) {
    TempDir dir;
    kelpra::EntryDeflater deflater;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    const int fd = ::open(dir.file("entry", Text(3 * kPiece, 9)).c_str(), O_RDONLY);
    int calls = 0;
    EXPECT_FALSE(deflater.deflate(fd, [&calls](const unsigned char*, std::size_t) { return ++calls < 2; }, size, crc));
    EXPECT_EQ(calls, 2);  // stopped at the failing piece
    ::close(fd);
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_FALSE(deflater.deflate(folder, [](const unsigned char*, std::size_t) { return true; }, size, crc));
    ::close(folder);
}

// The archive read back by minizip, which checks each entry's CRC-32.
TEST(EntryDeflaterTest, ArchiveEntriesReadBackThroughMinizip) {
    TempDir dir;
    const std::string tree = dir.path() + "/tree";
    ASSERT_EQ(::mkdir(tree.c_str(), 0700), 0);
    const std::vector<EntryCase> cases = EntryCases();
    for (std::size_t i = 0; i < cases.size(); ++i) dir.file("tree/" + std::to_string(i), cases[i].data);
    const std::string archive = dir.path() + "/out.zip";
    {
        kelpra::FolderZip zip(archive);
        ASSERT_TRUE(zip.isOpen());
        ASSERT_EQ(zip.addDir(tree), 0);
        ASSERT_EQ(zip.close(), 0);
    }
    unzFile uf = unzOpen64(archive.c_str());
    ASSERT_NE(uf, nullptr);
    std::size_t entries = 0;
    for (int r = unzGoToFirstFile(uf); r == UNZ_OK; r = unzGoToNextFile(uf), ++entries) {
        char name[64];
        unz_file_info64 info;
        ASSERT_EQ(unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        const EntryCase& k = cases.at(std::stoul(name));
        EXPECT_EQ(info.compression_method, static_cast<uLong>(Z_DEFLATED)) << k.name;
        ASSERT_EQ(unzOpenCurrentFile(uf), UNZ_OK);
        Bytes data;
        unsigned char chunk[1 << 16];
        int got;
        while ((got = unzReadCurrentFile(uf, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + got);
        EXPECT_EQ(got, 0) << k.name;
        EXPECT_EQ(unzCloseCurrentFile(uf), UNZ_OK) << k.name << ": CRC";
        EXPECT_TRUE(data == k.data) << k.name;
    }
    EXPECT_EQ(entries, cases.size());
    unzClose(uf);
}

}  // namespace
