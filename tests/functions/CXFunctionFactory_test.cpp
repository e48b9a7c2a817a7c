// Function words inside whole expressions: the parser finds each word (and
// its synonyms) in the factor table, the factory gives its class, and calls
// nest and take number-only values from operators and other functions.
#include "CXFunctionFactory.h"

#include "CXCodes.h"
#include "CXFunction_testsupport.h"

#include <set>

namespace {

using FunctionWords = FunctionTest;

// The results also show how tightly calls bind. "the abs of -2.5 * 2" is the abs of -2.5, then
// doubled, and "the length of "abc" + 1" is 3 + 1, not the length of a sum. Numbers turn into text
// where a function wants text: 1/3 becomes "0.333333", hence length 8. Rounding happens before the
// outer operator, so 1.41 * 100 gives 141.
TEST_F(FunctionWords, CallsInExpressions) {
    struct Case {
        const char *text;
        const char *value;
    } cases[] = {
        {"abs(-3) + 1", "4"},
        {"the abs of -2.5 * 2", "5"},           // the-form takes one factor
        {"length(1/3)", "8"},                   // "0.333333"
        {"len(\"ab\") & upper(\"x\") & lower(\"Y\")", "2Xy"},
        {"avg(1, 3) + average(\"1,2,3\")", "4"},
        {"sum(1/4)", "0.25"},                   // a single number is read as its text
        {"max(sqrt(16), exp2(3), -1)", "8"},
        {"round(sqrt(2), 2) * 100", "141"},
        {"baseConvert(-12, 10, 16)", "-C"},
        {"format(\"%03d|%s\", 2 + 3, 1/4)", "005|0.25"},
        {"format(\"a\\\"b\") & \"c\"", "a\"bc"},  // the escaped quote stays inside
        {"offset(\"c\", \"abc\") * 10", "30"},
        {"charToNum(numToChar(200))", "200"},
        {"compound(0.05, 2) - 1", "0.1025"},
        {"the length of \"abc\" + 1", "4"},
        {"isNumber(3 * 4)", "true"},
    };
    for (const Case &c : cases) EXPECT_EQ(evaluateExpression(c.text, parse, exec), c.value) << c.text;
}

// An error inside a call must fail the whole expression, even when an operator still follows the
// call. The outcome is then "exec:" and the logged codes, with the function's own code first.
TEST_F(FunctionWords, FailuresReachTheExpression) {
    struct Case {
        const char *text;
        const char *outcome;
    } cases[] = {
        {"sqrt(-1) + 1", "exec:511"},
        {"abs(\"x\") & \"y\"", "exec:569,3"},
        {"max(1, \"2,3\") * 2", "exec:198,280"},
        {"format(\"%d\") & \"x\"", "exec:196"},
    };
    for (const Case &c : cases) {
        const std::string outcome = evaluateExpression(c.text, parse, exec);
        // Only the beginning is compared, so codes logged afterwards by the surrounding expression
        // don't matter. For "sqrt(-1) + 1" the outcome has to start with "exec:511" and may go on.
        EXPECT_EQ(outcome.substr(0, std::string(c.outcome).size()), c.outcome) << c.text;
    }
}

// The list is checked in both directions: a listed code must give a node and any other code in the
// range must give null. Whoever adds a class to the factory has to add its code here, and whoever
// removes one has to take it out, or the test fails and prints the code.
TEST(FunctionFactory, BuildsTheFamiliesOfThisModuleOnly) {
    // A set keeps one entry per value, so a code listed twice, or two names with the same value,
    // would change nothing. The grouping is only for the reader.
    const std::set<int> built = {
        F_ABS, F_ACOS, F_ANNUITY, F_ASIN, F_ATAN, F_ATAN2, F_AVERAGE, F_BASECONVERT,
        F_BASE64DECODE, F_BASE64ENCODE, F_CHARTONUM, F_COMPOUND, F_COS, F_CXENCRYPT, F_EXP,
        F_EXP1, F_EXP10, F_EXP2, F_FORMAT, F_ISNUMBER, F_ISOTOMAC, F_ITEMOFFSET, F_LENGTH,
        F_LINEOFFSET, F_LN, F_LN1, F_LOG10, F_LOG2, F_MACTOISO, F_MAX, F_MIN, F_NUMTOCHAR,
        F_OFFSET, F_RANDOM, F_RESULT, F_ROUND, F_SIN, F_SQRT, F_STATROUND, F_SUM, F_TAN, F_TOLOWER,
        F_TOUPPER, F_TRUNC, F_UNIDECODE, F_UNIENCODE, F_URLDECODE, F_URLENCODE, F_WORDOFFSET,
        // Introspection
        F_BACKSCRIPTS, F_COLORNAMES, F_COMMANDNAMES, F_FONTNAMES, F_FONTSIZES, F_FONTSTYLES,
        F_FRONTSCRIPTS, F_FUNCTIONNAMES, F_GLOBALNAMES, F_KEYS, F_LOCALNAMES, F_ME, F_PARAM,
        F_PARAMCOUNT, F_PARAMS, F_PENDINGMESSAGES, F_PROPERTYNAMES, F_TARGET, F_VALUE,
        F_VARIABLENAMES,
        // Binary data
        F_BINARYDECODE, F_BINARYENCODE, F_COMPRESS, F_DECOMPRESS, F_MD5DIGEST,
        // Regular expressions
        F_MATCHCHUNK, F_MATCHTEXT, F_REPLACETEXT,
        // Objects and the screen
        F_CLIPBOARD, F_ERROROBJECT, F_EXISTS, F_FOCUSEDOBJECT, F_GLOBALLOC, F_INTERSECT,
        F_LOCALLOC, F_MAINSTACKS, F_MENUOBJECT, F_MENUS, F_MOVINGCONTROLS, F_OPENSTACKS,
        F_SCREENCOLORS, F_SCREENDEPTH, F_SCREENLOC, F_SCREENNAME, F_SCREENRECT, F_SCREENTYPE,
        F_SCREENVENDOR, F_STACKS, F_TEXTHEIGHTSUM, F_TOPSTACK, F_WITHIN,
        // System, time, environment, files and processes
        F_BUILDNUMBER, F_DATE, F_DIRECTORIES, F_DISKSPACE, F_ENVIRONMENT, F_FILES, F_HASMEMORY,
        F_HEAPSPACE, F_MACHINE, F_MILLISECONDS, F_MOVIE, F_OPENFILES, F_OPENPROCESSES,
        F_OPENPROCESSIDS, F_PLATFORM, F_PROCESSID, F_PROCESSOR, F_QTVERSION, F_SECONDS, F_SHELL,
        F_SOUND, F_STACKSPACE, F_SYSERROR, F_SYSTEMVERSION, F_TEMPNAME, F_TICKS, F_TIME, F_VERSION,
        // The keyboard and the mouse
        F_CAPSLOCKKEY, F_COMMANDKEY, F_CONTROLKEY, F_FLUSHEVENTS, F_INTERRUPT, F_MOUSE, F_MOUSECLICK,
        F_MOUSECOLOR, F_MOUSECONTROL, F_MOUSEH, F_MOUSELOC, F_MOUSESTACK, F_MOUSEV, F_OPTIONKEY, F_SHIFTKEY,
        // Clicks, found text and the selection
        F_CLICKCHAR, F_CLICKCHARCHUNK, F_CLICKCHUNK, F_CLICKFIELD, F_CLICKH, F_CLICKLINE, F_CLICKLOC,
        F_CLICKSTACK, F_CLICKTEXT, F_CLICKV, F_FOUNDCHUNK, F_FOUNDFIELD, F_FOUNDLINE, F_FOUNDLOC,
        F_FOUNDTEXT, F_SELECTEDBUTTON, F_SELECTEDCHUNK, F_SELECTEDFIELD, F_SELECTEDLINE, F_SELECTEDLOC,
        F_SELECTEDOBJECT, F_SELECTEDTEXT,
        // Network
        F_CACHEDURLS, F_HOSTADDRESS, F_HOSTADDRESSTONAME, F_HOSTNAME, F_HOSTNAMETOADDRESS,
        F_OPENSOCKETS, F_PEERADDRESS, F_URLSTATUS,
    };
    // The loop runs one code past each end, so -1 and MAX_FUNCTION_CODE + 1 must also be answered
    // with null.
    for (int code = -1; code <= MAX_FUNCTION_CODE + 1; ++code) {
        // The factory hands over ownership, so each node is freed before the next code is tried.
        // The nodes are only built here, neither parsed nor evaluated.
        std::unique_ptr<CXExpression> node(newBuiltinFunction(int16_t(code)));
        EXPECT_EQ(node != nullptr, built.count(code) == 1) << code;
    }
}

}  // namespace
