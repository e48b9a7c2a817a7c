// Small parse steps that several commands take over their own words.
#pragma once

class CXScriptPoint;

// Takes the next token when it is the word (case-insensitive); otherwise
// steps back.  True when taken.
bool takeCommandWord(CXScriptPoint &point, const char *word);
// Whether the statement ends here (nothing is consumed).
bool atStatementEnd(CXScriptPoint &point);
