// A table form for the parse errors of commands: each case is the text after
// a command word and the last parse error code it must log (none: it must
// parse cleanly).
#pragma once

#include "CXCommandFactory.h"
#include "CXErrorLog.h"
#include "CXScriptPoint.h"
#include "CXStatement.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

struct CommandParseCase {
    int16_t command;
    const char *rest;
    const char *lastCode; // empty: parses without errors
};

// Parses every case into parse, a log the caller installed.
template <size_t N>
void expectParseCodes(CXErrorLog &parse, const CommandParseCase (&cases)[N]) {
    for (const CommandParseCase &c : cases) {
        parse.clear();
        std::unique_ptr<CXStatement> statement(newCommandStatement(c.command));
        ASSERT_TRUE(statement) << c.command;
        CXScriptPoint point(nullptr, nullptr, c.rest);
        statement->parse(point);
        const std::string codes = codesOf(parse);
        if (*c.lastCode == 0) {
            EXPECT_EQ(codes, "") << c.command << " " << c.rest;
            continue;
        }
        EXPECT_EQ(codes.substr(codes.rfind(',') + 1), c.lastCode) << c.command << " " << c.rest << " gave " << codes;
    }
}
