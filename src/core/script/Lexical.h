#pragma once

class ScriptHost;

// Scanner of block scripts. Its state is global: compilations never overlap.

extern int lex_line;
extern int lex_column;

// Makes text the only input: empties the include stack, resets the start
// state, the line and column counters and the count of files and bytes
// included so far, then scans a private copy of text. Messages go to host
// until the next start.
void lex_start(const char* pText, ScriptHost& host);

// True when an include of the current compilation failed.
bool lex_include_failed();

// Reports a syntax error (text may be null) and resets the counters.
int yyerror(const char* pText);
