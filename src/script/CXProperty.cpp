// Property references: parsing of the property clause, reading and setting.
// Global properties are answered by CXGlobalProperties.cpp; properties of
// objects and text ranges go through the target chunk.
#include "CXProperty.h"

#include "CXChunk.h"
#include "CXCodes.h"
#include "CXDateTime.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXOsProcess.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXVarref.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The factor-table entry of the current token, or null.
const CXKeywordEntry *factorEntry(const CXScriptPoint &point) {
    const CXKeywordEntry *entry = nullptr;
    return point.lookupKeyword(KT_FACTOR, entry) == PS_NORMAL ? entry : nullptr;
}

bool isTextType(int32_t type) { return type >= CT_LINE && type <= CT_CHARACTER; }

// The function words that "the long", "the short" ... may qualify.
bool isFormFunction(uint16_t code) {
    return code == F_DATE || code == F_TIME || code == F_TICKS || code == F_SECONDS ||
           code == F_MILLISECONDS;
}

// The name and id forms of the modifier words: long, short, abbreviated.
int32_t modifiedNameCode(int32_t modifier, uint16_t property) {
    static const int32_t names[] = {0, P_LONG_NAME, P_SHORT_NAME, P_ABBREV_NAME};
    static const int32_t ids[] = {0, P_LONG_ID, P_SHORT_ID, P_ABBREV_ID};
    if (modifier == P_ENGLISH) return P_ENGLISH;
    return property == P_NAME ? names[modifier] : ids[modifier];
}

// The value's text for an error report (a number-only value made text).
CXTextSpan valueText(CXEvalContext &context) {
    context.ensureText();
    return (context.kind == VK_TEXT || context.kind == VK_BOTH) ? context.text : CXTextSpan();
}

}  // namespace

CXExpression *newPropertyNode() { return new CXProperty(); }

CXProperty::~CXProperty() {
    delete target;
    delete variable;
    delete customKey;
}

// prop ::= [ "effective" ] word ...   (see the header for the forms)
int CXProperty::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    scriptObject = point.getObject();
    int status = point.skipToken(KT_FACTOR, KW_PROPERTY, P_EFFECTIVE);
    if (status == PS_ERROR) return 0;
    effective = status == PS_NORMAL;

    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(276, point);
    const CXKeywordEntry *entry = factorEntry(point);
    if (!entry) {
        if (tokenClass != TC_IDENTIFIER) return parseFailed(277, point);
        return parseCustom(point, theForm);
    }
    const CXTextSpan word = point.getToken();
    if (entry->type == KW_PLURAL_CHUNK && entry->code == CT_MARKED) {
        code = P_MARK;
    } else if (entry->type == KW_PROPERTY) {
        code = entry->code;
    } else {
        return parseFailed(277, point);
    }

    if (code >= P_LONG && code <= P_ENGLISH) {
        status = parseModifier(point);
        if (status != 2) return status;  // a form function, or a failure
    }
    if (code == P_TOOL) {
        // "the tool()" is also written with empty parentheses.
        if (point.nextToken(tokenClass) == PS_NORMAL) {
            if (tokenClass != TC_LPAREN) {
                point.backup();
            } else if (point.nextToken(tokenClass) != PS_NORMAL || tokenClass != TC_RPAREN) {
                return parseFailed(113, point);
            }
        }
    }
    if (propertyIsGlobalOnly(uint16_t(code))) return 1;
    if (propertyIsDual(uint16_t(code))) {
        status = point.skipToken(KT_FACTOR, KW_PREP_OF, 0);
        if (status == PS_ERROR) return 0;
        if (status != PS_NORMAL) return 1;  // the global meaning
        return parseObjectPart(point, theForm, true, word);
    }
    if ((code == P_CUSTOMKEYS || code == P_CUSTOMPROPERTIES) && !parseBracketKey(point)) return 0;
    return parseObjectPart(point, theForm, false, word);
}

// modifier ::= ( "long" | "short" | "abbreviated" | "english" ) word
// After "long", "short", "abbreviated" or "english":
//   ( "name" | "id" | "date" | "time" | "ticks" | "seconds" | "milliseconds" )
// 1 for a form function (the parse is complete), 2 to go on with the name
// or id code, 0 after an error.
int CXProperty::parseModifier(CXScriptPoint &point) {
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(131, point);
    const CXKeywordEntry *entry = factorEntry(point);
    if (!entry) return parseFailed(130, point);
    if (entry->type == KW_PROPERTY) {
        if (entry->code != P_NAME && entry->code != P_ID) return parseFailed(273, point);
        code = modifiedNameCode(code, entry->code);
        return 2;
    }
    if (entry->type == KW_FUNCTION) {
        if (!isFormFunction(entry->code)) return parseFailed(129, point);
        formFunction = entry->code;
        return 1;
    }
    return parseFailed(130, point);
}

// custom ::= name [ "[" expr "]" ] ("of" | "on") target      (only after "the")
// A word that names a variable of the handler is a property named by the
// variable's value (code 263); any other word a custom property (262).
int CXProperty::parseCustom(CXScriptPoint &point, bool theForm) {
    const CXTextSpan name = point.getToken();
    CXScriptHandler *handler = point.getHandler();
    CXVarref *reference = nullptr;
    if (handler && handler->findVariable(name, reference) == 1) {
        code = P_CUSTOM_VAR;
        variable = reference;
        if (!variable->parseKey(point)) return 0;
    } else {
        code = P_CUSTOM;
        customName = name;
        if (!parseBracketKey(point)) return 0;
    }
    const int status = point.skipToken(KT_FACTOR, KW_PREP_OF, 0);
    if (status != PS_NORMAL || !theForm) return 0;
    return parseObjectPart(point, true, true, name);
}

// key ::= [ "[" expr "]" ]     into customKey; parse error 272
int CXProperty::parseBracketKey(CXScriptPoint &point) {
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return 1;
    if (tokenClass != TC_LBRACKET) {
        point.backup();
        return 1;
    }
    if (!point.parseExpression(false, true, customKey) || point.nextToken(tokenClass) != PS_NORMAL ||
        tokenClass != TC_RBRACKET) {
        return parseFailed(272, point);
    }
    return 1;
}

// variable ::= word     a property word standing for a name
// A property word with neither "the" nor "of" is a variable of that name:
// one the handler can see, or (unless variables must be declared) a new
// local holding its own name.
int CXProperty::parseAsVariable(CXScriptPoint &point, CXTextSpan name) {
    CXScriptHandler *handler = point.getHandler();
    CXVarref *reference = nullptr;
    if (handler && (handler->findVariable(name, reference) == 1 ||
                    (!explicitVariables && handler->newVariable(name, name, reference) == 1))) {
        variable = reference;
        return 1;
    }
    delete reference;
    return parseFailed(278, point);
}

// object ::= [ "of" | "on" ] [ "the" ] ( count | target )
// ofRead tells that "of" was taken already; word is the property word.
int CXProperty::parseObjectPart(CXScriptPoint &point, bool theForm, bool ofRead,
                                CXTextSpan word) {
    if (!ofRead) {
        const int status = point.skipToken(KT_FACTOR, KW_PREP_OF, 0);
        if (status == PS_ERROR) return 0;
        if (status != PS_NORMAL && !theForm) return parseAsVariable(point, word);
    }
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(275, point);
    const CXKeywordEntry *entry = factorEntry(point);
    bool theSeen = false;
    if (entry && entry->type == KW_THE) {
        theSeen = true;
        if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(275, point);
        entry = factorEntry(point);
    }
    if (code == P_NUMBER && entry) {
        if (entry->type == KW_PLURAL_CHUNK) {
            countType = entry->code;
            return parseCount(point);
        }
        if (entry->type == KW_CHUNK && (entry->code == CT_CARD || entry->code == CT_BACKGROUND)) {
            const int32_t scope = entry->code;
            if (point.nextToken(tokenClass) == PS_NORMAL) {
                const CXKeywordEntry *plural = factorEntry(point);
                if (plural && plural->type == KW_PLURAL_CHUNK && plural->code >= CT_LAYER) {
                    countType = plural->code;
                    countScope = scope;
                    return parseCount(point);
                }
                point.backup();
            }
        }
    }
    point.backup();  // the target starts with the word read last (or "card")
    return parseTarget(point, theSeen);
}

// count ::= plural [ ("of" | "on" | "in") [ "the" ] target ]
// The plural word has been read; "marked" may be followed by "cards".
int CXProperty::parseCount(CXScriptPoint &point) {
    if (countType == CT_MARKED && point.skipToken(KT_FACTOR, KW_PLURAL_CHUNK, CT_CARD) == PS_ERROR)
        return 0;
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    const CXKeywordEntry *entry = status == PS_NORMAL ? factorEntry(point) : nullptr;
    if (!entry || (entry->type != KW_PREP_OF && entry->type != KW_PREP_IN)) {
        if (isTextType(countType)) {
            // Lines, words ... are counted in a container, which must follow.
            return parseFailed(status == PS_NORMAL ? 279 : 274, point);
        }
        if (status == PS_NORMAL) point.backup();
        target = new CXChunk(false);  // objects of the default stack
        return 1;
    }
    const int theStatus = point.skipToken(KT_FACTOR, KW_THE, 0);
    if (theStatus == PS_ERROR) return 0;
    return parseTarget(point, theStatus == PS_NORMAL);
}

// target ::= chunk       parse error 271
int CXProperty::parseTarget(CXScriptPoint &point, bool theForm) {
    target = new CXChunk(false);
    if (!target->parse(point, theForm)) return parseFailed(271, point);
    return 1;
}

// --- Evaluation

int CXProperty::eval(CXEvalContext &context) {
    if (variable && code != P_CUSTOM_VAR) return variable->eval(context);
    if (formFunction) return evalForm(context);
    if (countType) {
        if (target && target->count(countType, countScope, context)) return 1;
        return execFailed(385, line, column);
    }
    if (!target) return getGlobalProperty(uint16_t(code), context, effective, line, column);
    std::string key;
    if (code >= P_CUSTOM && code <= P_CUSTOMPROPERTIES && !customKeyText(context, key)) return 0;
    if (code == P_CUSTOM) context.setText(customName);
    if (code == P_CUSTOM_VAR && !variable->eval(context)) return 0;
    if (target->getProperty(PropertyCode(code), context, CXTextSpan(key), effective)) return 1;
    return execFailed(423, line, column);
}

// The key of a custom property or the set name of customKeys and
// customProperties, evaluated (empty without brackets).  Error 389.
int CXProperty::customKeyText(CXEvalContext &context, std::string &key) {
    key.clear();
    if (!customKey) return 1;
    CXEvalContext value(context);
    if (!customKey->eval(value)) return execFailed(389, line, column);
    value.ensureText();
    key.assign(value.text.view());
    return 1;
}

// "the long date", "the short seconds" and the like: code holds the form.
int CXProperty::evalForm(CXEvalContext &context) {
    double perSecond = 0.0;
    switch (formFunction) {
    case F_DATE:
    case F_TIME: {
        std::string text;
        const bool ok = formFunction == F_DATE ? dateCurrent(code, text) : timeCurrent(code, text);
        if (!ok || !context.copyText(text.data(), uint32_t(text.size()))) {
            return execFailed(423, line, column);
        }
        return 1;
    }
    case F_MILLISECONDS:
        perSecond = 1000.0;
        break;
    case F_SECONDS:
        perSecond = 1.0;
        break;
    case F_TICKS:
        perSecond = 60.0;
        break;
    default:
        std::fprintf(stderr, "CXProperty: ERROR bad function in eval\n");
        return 0;
    }
    const double units = osTimeNow() * perSecond;
    context.setNumber(code == P_LONG ? units : std::floor(units));
    return 1;
}

int CXProperty::set(CXEvalContext &context) {
    if (variable && code != P_CUSTOM_VAR) return variable->set(context, false);
    if (!target) return setGlobalProperty(uint16_t(code), context, line, column);
    // Copies per call: a setProp handler may free the variable or change
    // what the names point into.
    std::string key, setName;
    if (code >= P_CUSTOM && code <= P_CUSTOMPROPERTIES && !customKeyText(context, key)) return 0;
    if (code == P_CUSTOM) setName.assign(customName.view());
    if (code == P_CUSTOM_VAR) {
        CXEvalContext nameValue(context);
        if (!variable->eval(nameValue)) return 0;
        nameValue.ensureText();
        setName.assign(nameValue.text.view());
    }
    if (target->setProperty(PropertyCode(code), context, CXTextSpan(setName), CXTextSpan(key))) return 1;
    return execFailed(416, line, column, valueText(context));
}
