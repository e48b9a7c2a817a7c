// The HyperCard reader against the real stacks of the test data (read a
// second time by the independent reader hc_dump.py), their MacBinary and
// BinHex wrappings made by hfsutils and macutils, hand-made resource forks
// and damaged files.
#include "CXHcImporter.h"
#include "CXStream.h"
#include "CXTestFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

namespace {

// The real stacks lie in shared/testdata next to the checkout (or next to
// the folder of worktrees).
std::string testdataDir() {
    for (const char *up : {"/../shared/testdata/hypercard", "/../../shared/testdata/hypercard"}) {
        std::string dir = std::string(CX_SOURCE_DIR) + up;
        struct stat st;
        if (stat((dir + "/TestBitmap.stack").c_str(), &st) == 0)
            return dir;
    }
    return std::string();
}

std::vector<std::string> stackNames(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".stack") == 0)
                names.push_back(name.substr(0, name.size() - 6));
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

const std::string dumper = std::string(CX_SOURCE_DIR) + "/tests/hcimport/hc_dump.py";

std::string esc(const std::string &raw) {
    std::string out = "\"";
    char hex[8];
    for (unsigned char c : raw) {
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            out += char(c);
        } else {
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

void dumpLayer(std::ostringstream &out, const CXHclayer &layer) {
    for (const CXHcpart &p : layer.parts)
        out << " part type=" << int(p.type) << " id=" << p.id << " rect=" << p.rect.left << ',' << p.rect.top << ','
            << p.rect.right << ',' << p.rect.bottom << " style=" << int(p.style) << " name=" << esc(p.name)
            << " script=" << esc(p.script) << '\n';
    for (const CXHctext &t : layer.contents) {
        out << " text card=" << t.cardId << " part=" << t.partId << " cardPart=" << t.cardPart
            << " text=" << esc(t.text);
        for (size_t i = 0; i < t.styleRuns.size(); i++)
            out << (i ? "," : " runs=") << t.styleRuns[i].offset << ':' << t.styleRuns[i].style;
        out << '\n';
    }
}

// The records in the form hc_dump.py prints them.
std::string dump(const CXHcImporter &hc) {
    std::ostringstream out;
    out << "stack version=" << hc.version() << " width=" << hc.cardWidth << " height=" << hc.cardHeight
        << " script=" << esc(hc.stackScript) << '\n';
    for (const CXHccard &c : hc.cards) {
        out << "card id=" << c.id << " bkgd=" << c.backgroundId << " bitmap=" << c.bitmapId
            << " flags=" << int(c.flags) << " marked=" << c.marked << " name=" << esc(c.name)
            << " script=" << esc(c.script) << '\n';
        dumpLayer(out, c);
    }
    for (const CXHcbkgd &b : hc.backgrounds) {
        out << "bkgd id=" << b.id << " bitmap=" << b.bitmapId << " flags=" << int(b.flags)
            << " name=" << esc(b.name) << " script=" << esc(b.script) << '\n';
        dumpLayer(out, b);
    }
    return out.str();
}

int readPath(CXHcImporter &hc, const std::string &path) {
    std::string bytes = readFile(path);
    return hc.readBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

// Runs a shell script in dir with HOME there (hfsutils keeps its current
// volume in HOME); its exit status.
int runScript(const std::string &dir, const std::string &script) {
    std::ofstream(dir + "/run.sh") << "HOME=\"$PWD\"; export HOME\nset -e\n" << script;
    return runCommandIn(dir, "sh run.sh");
}

class RealStacks : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testdataDir();
        if (dir.empty())
            GTEST_SKIP() << "the HyperCard test stacks (shared/testdata/hypercard) are not there";
        names = stackNames(dir);
    }
    std::string dir;
    std::vector<std::string> names;
    CXTempDir temp{"cxhc"};
};

// Every stack reads; its cards (in page order), backgrounds, parts and texts
// are those the independent reader finds.
TEST_F(RealStacks, RecordsMatchTheIndependentReader) {
    ASSERT_EQ(names.size(), 22u);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        std::string path = dir + "/" + name + ".stack";
        ASSERT_EQ(runCommandIn(temp.path, "python3 '" + dumper + "' '" + path + "'"), 0) << readFile(temp.path + "/err");
        CXHcImporter hc;
        ASSERT_EQ(readPath(hc, path), 0) << hc.error();
        EXPECT_EQ(dump(hc), readFile(temp.path + "/out"));
        EXPECT_FALSE(hc.cards.empty());
        EXPECT_LT(hc.maxId(), 0x7FFFFFFFu);  // the stack's own id -1 is no object id
        for (const CXHccard &card : hc.cards) {
            EXPECT_EQ(hc.findCard(card.id), &card);
            EXPECT_NE(hc.findBackground(card.backgroundId), nullptr) << "card " << card.id;
            if (card.bitmapId) {
                EXPECT_NE(hc.findBitmap(card.bitmapId), nullptr) << "card " << card.id;
            }
            EXPECT_GE(hc.maxId(), card.id);
        }
    }
}

// The stacks through the stream entry, as the stack file reader hands them
// over.
TEST_F(RealStacks, ReadThroughAStream) {
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        CXHcImporter direct, streamed;
        ASSERT_EQ(readPath(direct, dir + "/" + name + ".stack"), 0);
        CXStream *stream = osStreamOpen((dir + "/" + name + ".stack").c_str(), "r");
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(streamed.readFile(stream), 0) << streamed.error();
        osStreamClose(stream);
        EXPECT_EQ(dump(streamed), dump(direct));
    }
}

// MacBinary and BinHex files made by hfsutils (hcopy -m, -b) and macutils
// (binhex of the MacBinary file) read as the raw stack does, named by their
// Macintosh name.
TEST_F(RealStacks, WrappedStacksReadTheSame) {
    std::string script = "dd if=/dev/zero of=vol.hfs bs=1024 count=2048 2>/dev/null\nhformat -l Stacks vol.hfs >/dev/null\n";
    for (const std::string &name : names)
        script += "hcopy -r '" + dir + "/" + name + ".stack' ':" + name + " HC'\nhattrib -t STAK -c WILD ':" + name +
                  " HC'\nhcopy -m ':" + name + " HC' " + name + ".bin\nhcopy -b ':" + name + " HC' " + name +
                  ".hqx\nbinhex " + name + ".bin > " + name + ".mu.hqx\n";
    script += "humount\n";
    ASSERT_EQ(runScript(temp.path, script), 0) << readFile(temp.path + "/err");
    for (const std::string &name : names) {
        CXHcImporter raw;
        ASSERT_EQ(readPath(raw, dir + "/" + name + ".stack"), 0);
        const struct {
            const char *suffix;
            CXHcWrapping wrapping;
        } wrappings[] = {{".bin", CXHcWrapping::macBinary}, {".hqx", CXHcWrapping::binHex}, {".mu.hqx", CXHcWrapping::binHex}};
        for (const auto &w : wrappings) {
            SCOPED_TRACE(name + w.suffix);
            CXHcImporter hc;
            ASSERT_EQ(readPath(hc, temp.path + "/" + name + w.suffix), 0) << hc.error();
            EXPECT_EQ(hc.wrapping, w.wrapping);
            EXPECT_EQ(hc.macName, name + " HC");
            EXPECT_EQ(dump(hc), dump(raw));
            EXPECT_EQ(hc.log(), raw.log());
        }
    }
}

// The card picture of TestBitmap drawn on white is TestBitmap-1.gif.
TEST_F(RealStacks, BitmapMatchesTheReferenceImage) {
    ASSERT_EQ(runCommandIn(temp.path, "giftopnm '" + dir + "/TestBitmap-1.gif'"), 0);
    std::string pbm = readFile(temp.path + "/out");
    std::istringstream header(pbm);
    std::string magic;
    int width = 0, height = 0;
    header >> magic >> width >> height;
    ASSERT_EQ(magic, "P4");
    size_t rowBytes = size_t(width + 7) / 8, start = size_t(header.tellg()) + 1;
    ASSERT_EQ(pbm.size(), start + rowBytes * size_t(height));

    CXHcImporter hc;
    ASSERT_EQ(readPath(hc, dir + "/TestBitmap.stack"), 0);
    ASSERT_EQ(hc.cards.size(), 1u);
    const CXHcbmap *picture = hc.findBitmap(hc.cards[0].bitmapId);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(hc.log(), "");
    int differing = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            bool black = picture->image.pixel(x - picture->imageRect.left, y - picture->imageRect.top);
            bool expected = (uint8_t(pbm[start + size_t(y) * rowBytes + size_t(x) / 8]) & (0x80 >> (x & 7))) != 0;
            differing += black != expected;
        }
    EXPECT_EQ(differing, 0);
}

}  // namespace
