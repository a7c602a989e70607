#pragma once

#include <memory>

class ScriptHost;
struct ScanState;
union YYSTYPE;
struct YYLTYPE;

// Scanner of one block script and the files it includes. Everything it keeps
// between tokens is its own, so scripts may be scanned side by side.
class Scanner {
public:
    // Scans a private copy of text; messages go to host.
    Scanner(const char* pText, ScriptHost& host);
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // The next token with its value and location; 0 at the end of the text.
    int Next(YYSTYPE& value, YYLTYPE& loc);
    // True when an include failed, which ends the text where it stood.
    bool IncludeFailed() const;
    // Reports a syntax error near the last token, where scanning stands; or,
    // when that token starts a later line than the one before it, at the end
    // of the earlier token, with a hint of a missing ';' if one would fit.
    void ReportSyntaxError(const char* pText, bool bSemicolonFits);

private:
    std::unique_ptr<ScanState> m_pState;
    void* m_pScanner = nullptr;  // flex's own
};
