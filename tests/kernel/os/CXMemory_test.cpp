// The allocator's two emergency reserves, driven by the malloc failure hook.
#include "CXMemory.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace {

// Requests of this size or more are the ones the hook fails; smaller ones
// (the error log's, the test framework's) are served as usual.
constexpr size_t hookedSize = 40000;

class ReserveTest : public testing::Test {
protected:
    void SetUp() override {
        memMakeReserves();
        savedLog = execErrors;
        execErrors = &log;
        savedPath = programPath;
        programPath = "cxtest";
        abortPending = false;
    }
    void TearDown() override {
        memFailAllocations(0, 0);
        memMakeReserves();
        execErrors = savedLog;
        programPath = savedPath;
        abortPending = false;
    }
    std::string logText() const { return std::string(log.getText().view()); }

    CXErrorLog log;
    CXErrorLog *savedLog = nullptr;
    const char *savedPath = nullptr;
};

TEST_F(ReserveTest, FirstShortageReleasesLargeReserveLogsAndRetries) {
    // Only a request larger than the released reserve is reported.
    struct Case {
        size_t size;
        const char *printed;
    } cases[] = {
        {hookedSize, ""},
        {memLargeReserveSize, ""},
        {memLargeReserveSize + 1, "cxtest: out of memory\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        memMakeReserves();
        log.clear();
        abortPending = false;
        memFailAllocations(1, hookedSize);
        testing::internal::CaptureStderr();
        void *block = memAlloc(c.size);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
        EXPECT_NE(block, nullptr);
        EXPECT_FALSE(memLargeReserveHeld());
        EXPECT_TRUE(memSmallReserveHeld());
        EXPECT_EQ(logText(), "1,0,0");
        EXPECT_TRUE(abortPending);
        memFree(block);
    }
}

TEST_F(ReserveTest, FailedRetryAnswersNullAndKeepsSmallReserve) {
    memFailAllocations(2, hookedSize);
    testing::internal::CaptureStderr();
    EXPECT_EQ(memAlloc(hookedSize), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(memLargeReserveHeld());
    EXPECT_TRUE(memSmallReserveHeld());
    EXPECT_TRUE(abortPending);
}

TEST_F(ReserveTest, SecondShortageReleasesSmallReserveAndAnswersNull) {
    memFailAllocations(1, hookedSize);
    void *first = memAlloc(hookedSize);
    ASSERT_NE(first, nullptr);

    memFailAllocations(1, hookedSize);
    testing::internal::CaptureStderr();
    EXPECT_EQ(memAlloc(hookedSize), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cxtest: out of memory\n");
    EXPECT_FALSE(memLargeReserveHeld());
    EXPECT_FALSE(memSmallReserveHeld());
    EXPECT_EQ(logText(), "1,0,0");  // only the first shortage is logged

    // With both gone every further shortage is reported and answered null.
    memFailAllocations(1, hookedSize);
    testing::internal::CaptureStderr();
    EXPECT_EQ(memAlloc(hookedSize), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cxtest: out of memory\n");

    // Re-making the reserves (as the main loop does) restores the first path.
    memMakeReserves();
    EXPECT_TRUE(memLargeReserveHeld());
    EXPECT_TRUE(memSmallReserveHeld());
    memFailAllocations(1, hookedSize);
    void *again = memAlloc(hookedSize);
    EXPECT_NE(again, nullptr);
    EXPECT_FALSE(memLargeReserveHeld());
    EXPECT_TRUE(memSmallReserveHeld());
    memFree(first);
    memFree(again);
}

TEST_F(ReserveTest, ShortageWithoutErrorLogStillRetries) {
    execErrors = nullptr;
    memFailAllocations(1, hookedSize);
    void *block = memAlloc(hookedSize);
    EXPECT_NE(block, nullptr);
    EXPECT_TRUE(abortPending);
    memFree(block);
}

TEST_F(ReserveTest, ZeroSizeAndNullFree) {
    memFailAllocations(1, hookedSize);
    EXPECT_EQ(memAlloc(0), nullptr);
    EXPECT_TRUE(memLargeReserveHeld());
    // The size-0 request never reached malloc, so the hook is still armed.
    void *block = memAlloc(hookedSize);
    EXPECT_NE(block, nullptr);
    EXPECT_FALSE(memLargeReserveHeld());
    memFree(block);
    memFree(nullptr);
}

TEST_F(ReserveTest, NewGoesThroughTheAllocator) {
    memFailAllocations(1, hookedSize);
    char *first = new (std::nothrow) char[hookedSize];
    EXPECT_NE(first, nullptr);
    EXPECT_FALSE(memLargeReserveHeld());
    EXPECT_EQ(logText(), "1,0,0");

    memFailAllocations(1, hookedSize);
    testing::internal::CaptureStderr();
    char *second = new (std::nothrow) char[hookedSize];
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cxtest: out of memory\n");
    EXPECT_EQ(second, nullptr);
    EXPECT_FALSE(memSmallReserveHeld());
    delete[] first;

    // A zero-byte new still gives a distinct block.
    memMakeReserves();
    char *a = new char[0];
    char *b = new char[0];
    EXPECT_NE(a, b);
    delete[] a;
    delete[] b;
}

}  // namespace
