// Small parse steps that several commands take over their own words.
#pragma once

#include <string>

class CXEvalContext;
class CXExpression;
class CXScriptPoint;

// Takes the next token when it is the word (case-insensitive); otherwise
// steps back.  True when taken.
bool takeCommandWord(CXScriptPoint &point, const char *word);
// Whether the statement ends here (nothing is consumed).
bool atStatementEnd(CXScriptPoint &point);
// The value of the expression as text (empty for an array); false when
// evaluating it fails.  May run scripts.
bool evalExpressionText(CXExpression *expression, CXEvalContext &context, std::string &text);
