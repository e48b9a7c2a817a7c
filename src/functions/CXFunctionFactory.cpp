// The function factory's cases for the built-in function classes: text and
// encoding, binary data, regular expressions, mathematics, statistics and
// finance, format, introspection, the object and screen queries, and the
// system, file and process queries.
#include "CXFunctionFactory.h"

#include "CXBinaryFunctions.h"
#include "CXClickQueries.h"
#include "CXCodes.h"
#include "CXCompressFunctions.h"
#include "CXFormat.h"
#include "CXInputQueries.h"
#include "CXIntrospectionFunctions.h"
#include "CXMD5.h"
#include "CXMatchFunctions.h"
#include "CXMathFunctions.h"
#include "CXNetworkFunctions.h"
#include "CXObjectQueries.h"
#include "CXStatsFunctions.h"
#include "CXSystemFunctions.h"
#include "CXTextFunctions.h"

// Maps a function code to a newly allocated node, which the caller then owns. Nothing is parsed or
// evaluated here: the caller runs the node's parse, which fills in its operands, before eval. For
// nodes built on CXOneArgFunction an eval without a parsed operand fails with the argument's error
// code, since evalOperand tests for null. Codes without a case of their own are offered to the
// query factories in the default branch.
CXExpression *newBuiltinFunction(int16_t code) {
    // A code can have only one case, as the compiler rejects duplicates. A case here also takes
    // precedence over the query factories, which are never asked about a code listed above them.
    switch (code) {
    // Text and encoding
    case F_RESULT: return new CXTheResult;
    case F_LENGTH: return new CXLength;
    case F_CHARTONUM: return new CXCharToNum;
    case F_NUMTOCHAR: return new CXNumToChar;
    case F_TOLOWER: return new CXToLower;
    case F_TOUPPER: return new CXToUpper;
    case F_ISNUMBER: return new CXIsNumber;
    case F_OFFSET: return new CXOffset;
    case F_LINEOFFSET: return new CXLineOffset;
    case F_ITEMOFFSET: return new CXItemOffset;
    case F_WORDOFFSET: return new CXWordOffset;
    case F_BASECONVERT: return new CXBaseConvert;
    case F_ISOTOMAC: return new CXIsoToMac;
    case F_MACTOISO: return new CXMacToIso;
    case F_UNIENCODE: return new CXUniEncode;
    case F_UNIDECODE: return new CXUniDecode;
    case F_URLENCODE: return new CXUrlEncode;
    case F_URLDECODE: return new CXUrlDecode;
    case F_BASE64ENCODE: return new CXBase64Encode;
    case F_BASE64DECODE: return new CXBase64Decode;
    case F_CXENCRYPT: return new CXEncrypt;
    // Binary data
    case F_BINARYENCODE: return new CXBinaryEncode;
    case F_BINARYDECODE: return new CXBinaryDecode;
    // CXCompress and CXDecompress share one eval and differ only in what their constructors pass
    // on: the parse code, the argument code and the coder. For compress these are 50, 108 and
    // gzipCompress.
    case F_COMPRESS: return new CXCompress;
    // The counterpart passes 66, 129 and gzipDecompress, so an operand that does not evaluate is
    // reported as 129 here and as 108 for compress.
    case F_DECOMPRESS: return new CXDecompress;
    case F_MD5DIGEST: return new CXMD5;
    // Regular expressions
    case F_MATCHTEXT: return new CXMatchText;
    case F_MATCHCHUNK: return new CXMatchChunk;
    case F_REPLACETEXT: return new CXReplaceText;
    // Mathematics
    case F_ABS: return new CXAbs;
    case F_ACOS: return new CXAcos;
    case F_ASIN: return new CXAsin;
    case F_ATAN: return new CXAtan;
    case F_ATAN2: return new CXAtan2;
    case F_COS: return new CXCos;
    case F_SIN: return new CXSin;
    case F_TAN: return new CXTan;
    case F_EXP: return new CXExp;
    case F_EXP1: return new CXExp1;
    case F_EXP2: return new CXExp2;
    case F_EXP10: return new CXExp10;
    case F_LN: return new CXLn;
    case F_LN1: return new CXLn1;
    case F_LOG2: return new CXLog2;
    case F_LOG10: return new CXLog10;
    case F_SQRT: return new CXSqrt;
    case F_TRUNC: return new CXTrunc;
    case F_RANDOM: return new CXRandom;
    case F_ROUND: return new CXRound;
    case F_STATROUND: return new CXStatRound;
    // Statistics and finance
    case F_AVERAGE: return new CXAverage;
    case F_MAX: return new CXMax;
    case F_MIN: return new CXMin;
    case F_SUM: return new CXSum;
    case F_ANNUITY: return new CXAnnuity;
    case F_COMPOUND: return new CXCompound;
    // Format
    case F_FORMAT: return new CXFormat;
    // Introspection
    case F_PARAM: return new CXParam;
    case F_PARAMCOUNT: return new CXParamCount;
    case F_PARAMS: return new CXParams;
    case F_VALUE: return new CXValueFunction;
    case F_ME: return new CXMe;
    case F_TARGET: return new CXTarget;
    case F_VARIABLENAMES: return new CXVariables;
    case F_LOCALNAMES: return new CXLocals;
    case F_GLOBALNAMES: return new CXGlobals;
    case F_KEYS: return new CXKeys;
    case F_COMMANDNAMES: return new CXCommandNames;
    case F_FUNCTIONNAMES: return new CXFunctionNames;
    case F_PROPERTYNAMES: return new CXPropertyNames;
    case F_PENDINGMESSAGES: return new CXPendingMessages;
    case F_FRONTSCRIPTS: return new CXFrontScripts;
    case F_BACKSCRIPTS: return new CXBackScripts;
    case F_COLORNAMES: return new CXColorNames;
    case F_FONTNAMES: return new CXFontNames;
    case F_FONTSIZES: return new CXFontSizes;
    case F_FONTSTYLES: return new CXFontStyles;
    // Objects and the screen
    case F_EXISTS: return new CXExists;
    case F_TEXTHEIGHTSUM: return new CXTextHeightSum;
    case F_TOPSTACK: return new CXTopStack;
    case F_INTERSECT: return new CXIntersect;
    case F_WITHIN: return new CXWithin;
    case F_GLOBALLOC: return new CXGlobalLoc;
    case F_LOCALLOC: return new CXLocalLoc;
    // The keyboard and the mouse
    case F_MOUSE: return new CXMouse;
    // The mouse and flushEvents functions have classes of their own because they parse and own an
    // operand, a button or an event kind. The entries in newInputQuery's table carry just an
    // answer function that takes the context.
    case F_FLUSHEVENTS: return new CXFlushEvents;
    // System, time, environment, files and processes
    case F_HASMEMORY: return new CXHasMemory;
    case F_SHELL: return new CXShell;
    // The factories are asked in turn and the first node returned wins, so a code known to two of
    // them would go to the earlier one. Each must return null for a code it does not know, or the
    // later ones are never reached.
    default:
        if (CXExpression *query = newObjectQuery(code)) return query;
        // F_SHIFTKEY, for example, has no case above. Once newObjectQuery has declined it,
        // newInputQuery finds it in its table and returns a CXSystemQuery holding answerShiftKey.
        if (CXExpression *input = newInputQuery(code)) return input;
        if (CXExpression *click = newClickQuery(code)) return click;
        if (CXExpression *network = newNetworkFunction(code)) return network;
        // The last factory's answer is returned untested, so its null becomes this function's
        // null, and the caller must check for it before using the node.
        return newSystemQuery(code);
    }
}
