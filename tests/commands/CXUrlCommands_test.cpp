// The grammar of load, unload and post, and the answers of load and unload
// for URLs that start nothing (no host is looked up).  Post needs the "it"
// of a handler: the script tests run it.
#include "CXUrlCommands.h"

#include "CXCodes.h"
#include "CXHttpLoad.h"
#include "CXOsServices.h"
#include "CommandParseCases.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The three commands are parsed from tables of text and expected codes, and load and unload are
// also run for the result text they leave. run does the whole path for one command: a new
// statement parses the text, executes in a fresh context, and the global result is handed back.
// The running tests share the global urlCache and end by expecting it empty or the entry not
// found.
class UrlCommandTest : public ScriptTest {
protected:
    void TearDown() override {
        // urlCache is a global that outlives the fixture, so an entry left by a failed test would
        // be there for the next one.
        urlCache.clear();
        ScriptTest::TearDown();
    }
    // Parses and runs the text after the command word; the result text.
    std::string run(int16_t command, const char *rest) {
        std::unique_ptr<CXStatement> statement(newCommandStatement(command));
        CXScriptPoint point(nullptr, nullptr, rest);
        // A fatal ASSERT cannot stand in a function that returns a value, so after a failed parse
        // the statement is still executed.
        EXPECT_EQ(statement->parse(point), 1) << rest;
        CXEvalContext context;
        EXPECT_EQ(statement->exec(context), ES_NORMAL) << rest;
        return osResultText();
    }
};

TEST_F(UrlCommandTest, ParseErrors) {
    const CommandParseCase cases[] = {
        {CMD_LOAD, "url \"http://h/\" with message \"done\"", ""},
        {CMD_LOAD, "\"http://h/\" with callback \"done\"", ""},
        {CMD_LOAD, "url \"http://h/\"", ""},
        {CMD_LOAD, "", "201"},
        {CMD_LOAD, "url", "201"},
        {CMD_LOAD, "\"http://h/\" with", "202"},
        {CMD_LOAD, "\"http://h/\" with message", "202"},
        {CMD_UNLOAD, "url \"http://h/\"", ""},
        {CMD_UNLOAD, "\"http://h/\"", ""},
        {CMD_UNLOAD, "", "407"},
        {CMD_UNLOAD, "url", "407"},
        {CMD_POST, "\"a=1\" to url \"http://h/\"", ""},
        {CMD_POST, "\"a=1\" to \"http://h/\"", ""},
        {CMD_POST, "", "263"},
        {CMD_POST, "\"a=1\"", "264"},
        {CMD_POST, "\"a=1\" into \"http://h/\"", "264"},
        {CMD_POST, "\"a=1\" to", "265"},
        {CMD_POST, "\"a=1\" to url", "265"},
    };
    // Where a code is expected, just the last one logged is compared, so earlier codes from nested
    // parsers do not count; an empty expectation demands an empty log.
    expectParseCodes(parse, cases);
}

TEST_F(UrlCommandTest, WhatStartsNothing) {
    const struct {
        int16_t command;
        const char *rest;
        const char *result;
    } cases[] = {
        {CMD_LOAD, "url \"ftp://h/x\" with message \"done\"", "not loaded"},
        {CMD_LOAD, "url \"file:/etc/hostname\"", "not loaded"},
        {CMD_LOAD, "url \"http://h:99999/\" with message \"done\"", "can't connect to host"},
        {CMD_UNLOAD, "url \"http://h/never\"", "can't find url"},
    };
    for (const auto &c : cases) {
        // A command that left the result untouched would show "stale" here and fail its case.
        osSetResult(CXTextSpan("stale"));
        EXPECT_EQ(run(c.command, c.rest), c.result) << c.rest;
    }
    EXPECT_TRUE(urlCache.empty());
}

TEST_F(UrlCommandTest, UnloadFindsTheEntryWithoutRegardToCase) {
    urlCache.push_back(std::make_unique<CXURLbuffer>());
    urlCache.back()->url = "http://Host/Page";
    urlCache.back()->done = true;
    // Scheme, host and path all differ in case from the stored URL. An empty result means the
    // entry was found; the second unload then shows it is gone.
    EXPECT_EQ(run(CMD_UNLOAD, "url \"HTTP://host/page\""), "");
    EXPECT_TRUE(urlCache.empty());
    EXPECT_EQ(run(CMD_UNLOAD, "url \"HTTP://host/page\""), "can't find url");
}

}  // namespace
