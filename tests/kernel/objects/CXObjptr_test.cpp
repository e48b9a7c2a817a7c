// Object references: the lazy lookup through the parent's stack, what drops
// the cached pointer, and the tag-7 record.
#include "CXObjptr.h"

#include "CXCard.h"
#include "CXGroup.h"
#include "CXObject.h"
#include "CXStack.h"
#include "CXStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A card of one stack referring by id to controls of that stack; another
// stack holds a control of the same id that must never be found.
class ObjectReference : public testing::Test {
protected:
    void SetUp() override {
        card.setOwner(&stack);
        otherStack.appendControl(control(12));
        ref.setParent(&card);
    }
    // A control of that id, not yet in any stack.
    static CXObject *control(uint32_t id) {
        CXObject *c = new CXObject;
        c->setId(id);
        return c;
    }
    // The stack takes the control (and deletes it at the end).
    CXObject *addControl(uint32_t id) {
        CXObject *c = control(id);
        stack.appendControl(c);
        return c;
    }

    CXStack stack, otherStack;
    CXCard card;
    CXObjptr ref;
};

TEST_F(ObjectReference, AFailedLookupKeepsNothingSoALaterOneFindsTheNewControl) {
    ref.setId(12);
    EXPECT_EQ(ref.getObject(), nullptr) << "id 12 of another stack";
    CXObject *found = addControl(12);
    EXPECT_EQ(ref.getObject(), found);
    // The pointer is kept: the control is still answered once the stack no
    // longer holds it, until the cache is cleared.
    stack.removeControl(found);
    EXPECT_EQ(ref.getObject(), found);
    ref.clearObject();
    EXPECT_EQ(ref.getObject(), nullptr);
    delete found;
}

TEST_F(ObjectReference, WhatDropsTheCachedPointer) {
    // Both have id 20, but only the first is in the stack: the reference
    // answers the stray one only while it caches it.
    CXObject *inStack = addControl(20);
    std::unique_ptr<CXObject> stray(control(20));

    ref.setObject(stray.get());
    EXPECT_EQ(ref.getId(), 20u);
    EXPECT_EQ(ref.getObject(), stray.get());

    ref.setId(20);  // the same id still forgets the pointer
    EXPECT_EQ(ref.getObject(), inStack);

    ref.setObject(stray.get());
    ref.clearObject();
    EXPECT_EQ(ref.getObject(), inStack);

    ref.setObject(nullptr);
    EXPECT_EQ(ref.getId(), 20u);
    EXPECT_EQ(ref.getObject(), inStack);
}

TEST_F(ObjectReference, WithoutParentOrIdNothingIsLookedUp) {
    addControl(12);
    CXObjptr orphan;
    orphan.setId(12);
    EXPECT_EQ(orphan.getObject(), nullptr);
    // A control without an id is in the stack, yet id 0 finds nothing.
    addControl(0);
    EXPECT_EQ(ref.getObject(), nullptr);
}

TEST_F(ObjectReference, GroupChildrenAreFoundThroughTheirGroup) {
    auto *group = new CXGroup;
    group->setId(30);
    auto *child = new CXGroup;
    child->setId(31);
    group->appendControl(child);
    stack.appendControl(group);
    ref.setId(31);
    EXPECT_EQ(ref.getObject(), child);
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
