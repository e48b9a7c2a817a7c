// Helpers the EPS, video clip and player tests share: a property read and
// written as text, and an object's saved record.
#pragma once

#include "CXEvalContext.h"
#include "CXStream.h"
#include "../stacks/StackFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The property as text; "failed" when the object refuses to answer.
template <class T> std::string get(T &object, PropertyCode code) {
    CXEvalContext value;
    if (object.getProperty(0, code, value, "", false) != 1) return "failed";
    value.ensureText();
    return std::string(value.text.view());
}

// Sets the property from text; 1, or 0 when refused.
template <class T> int set(T &object, PropertyCode code, const std::string &text) {
    CXEvalContext value;
    value.copyText(text.data(), uint32_t(text.size()));
    return object.setProperty(0, code, value, "", "");
}

// The record the object writes, its tag included.
template <class T> Bytes saved(T &object) {
    WrittenBytes out;
    EXPECT_EQ(object.save(&out.stream), 0);
    return out.bytes();
}
