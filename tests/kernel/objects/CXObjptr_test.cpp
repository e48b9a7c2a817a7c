// Object references: the lazy lookup through the parent's stack, what drops
// the cached pointer, and the tag-7 record.
#include "CXObjptr.h"

#include "CXCard.h"
#include "CXObject.h"
#include "CXObjptr_standin_cardrefs.h"
#include "CXStack.h"
#include "CXStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The controls of the test's stacks, and how often one was looked up.
struct Registry {
    std::vector<std::pair<CXStack *, CXObject *>> controls;
    int lookups = 0;
};
Registry registry;

CXObject *lookUp(CXStack *stack, uint32_t id) {
    ++registry.lookups;
    for (auto &[s, c] : registry.controls)
        if (s == stack && c->getId() == id) return c;
    return nullptr;
}

class ObjectReference : public testing::Test {
protected:
    void SetUp() override {
        registry = Registry();
        controlLookup = lookUp;
        card.setOwner(&stack);
        other.setId(12);
        registry.controls.push_back({&otherStack, &other});
        ref.setParent(&card);
    }
    void TearDown() override { controlLookup = nullptr; }
    void addControl(CXObject &control, uint32_t id) {
        control.setId(id);
        registry.controls.push_back({&stack, &control});
    }

    CXStack stack, otherStack;
    CXCard card;
    CXObject other;  // id 12, but in another stack
    CXObjptr ref;
};

TEST_F(ObjectReference, AFailedLookupKeepsNothingSoALaterOneFindsTheNewControl) {
    ref.setId(12);
    EXPECT_EQ(ref.getObject(), nullptr);
    EXPECT_EQ(registry.lookups, 1);
    CXObject control;
    addControl(control, 12);
    EXPECT_EQ(ref.getObject(), &control);
    EXPECT_EQ(ref.getObject(), &control);
    EXPECT_EQ(registry.lookups, 2);
}

TEST_F(ObjectReference, WhatDropsTheCachedPointer) {
    CXObject control;
    addControl(control, 20);
    ref.setObject(&control);
    EXPECT_EQ(ref.getId(), 20u);
    EXPECT_EQ(ref.getObject(), &control);
    EXPECT_EQ(registry.lookups, 0);

    ref.setId(20);  // the same id still forgets the pointer
    EXPECT_EQ(ref.getObject(), &control);
    EXPECT_EQ(registry.lookups, 1);

    ref.clearObject();
    EXPECT_EQ(ref.getObject(), &control);
    EXPECT_EQ(registry.lookups, 2);

    ref.setObject(nullptr);
    EXPECT_EQ(ref.getId(), 20u);
}

TEST_F(ObjectReference, WithoutParentOrIdNothingIsLookedUp) {
    CXObjptr orphan;
    orphan.setId(12);
    EXPECT_EQ(orphan.getObject(), nullptr);
    CXObject unnumbered;
    addControl(unnumbered, 0);
    EXPECT_EQ(ref.getObject(), nullptr);
    EXPECT_EQ(registry.lookups, 0);
}

TEST_F(ObjectReference, RecordHoldsTheTagAndTheId) {
    const std::string path = testing::TempDir() + "cxobjptr_" + std::to_string(getpid());
    CXStream *out = osStreamOpen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    ref.setId(0x01020304);
    EXPECT_EQ(ref.save(out), 0);
    osStreamClose(out);
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    EXPECT_EQ(written, std::string("\x07\x01\x02\x03\x04", 5));

    struct Case {
        std::string bytes;
        int status;
        uint32_t id;
    } cases[] = {
        {std::string("\x00\x00\x00\x2a", 4), IO_NORMAL, 42},
        {std::string("\x00\x00\x2a", 3), IO_EOF, 0x01020304},  // unchanged
        {"", IO_EOF, 0x01020304},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.size());
        ref.setId(0x01020304);
        CXStream *s = osStreamOpenMemory(CXTextSpan(c.bytes.data(), uint32_t(c.bytes.size())));
        EXPECT_EQ(ref.load(s), c.status);
        EXPECT_EQ(ref.getId(), c.id);
        osStreamClose(s);
    }
}

}  // namespace
