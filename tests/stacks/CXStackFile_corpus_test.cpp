// Every file of the stack reader's fuzz corpus (seeds and the inputs that
// once crashed it) goes through the reader as the fuzz target does: the
// read ends with one stack more or none, and leaves no scramble key and no
// Mac character-set mode behind.
#include "CXDispatch.h"

#include "CXGlobals.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXUIDC.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::string> corpusFiles() {
    const std::string dir = std::string(CX_SOURCE_DIR) + "/fuzz/corpus/stack_file";
    std::vector<std::string> files;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    return files;
}

}  // namespace

TEST(StackFileCorpus, EveryFileReadsOrFailsCleanly) {
    noUiMode = true;
    if (!screen) screen = new CXUIDC;
    const std::vector<std::string> files = corpusFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CXDispatch reader;
        CXStack *first = new CXStack;
        first->setName("First");
        first->setOwner(&reader);
        reader.addStack(first);
        CXStream *stream = osStreamOpenMemory(CXTextSpan(bytes.data(), uint32_t(bytes.size())));
        ASSERT_NE(stream, nullptr);
        CXStack *stack = nullptr;
        const int status = reader.readStackFile("corpus.cx", "corpus.cx", stream, stack);
        osStreamClose(stream);
        const uint32_t count = listCount(reader.getStacks());
        if (status == 0) {
            EXPECT_LE(count, 2u);
        } else {
            EXPECT_EQ(count, 1u);
            EXPECT_EQ(stack, nullptr);
            EXPECT_EQ(stringScrambleKey, nullptr);
        }
        EXPECT_FALSE(macCharsetInput);
    }
}
