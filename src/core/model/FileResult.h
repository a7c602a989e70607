// What loading or saving a document came to: nothing on success, otherwise
// why it failed, in the words the user is shown.
#pragma once

#include <cstddef>
#include <string>

struct [[nodiscard]] FileResult {
    std::string sWhy;

    bool Ok() const { return sWhy.empty(); }
};

// Why the loader refuses a file. The first two keep the words the file format
// has always been refused with; the rest are the program's own.
namespace LoadRefusal {
extern const char* const kWrongFormat;
extern const char* const kWrongVersion;
extern const char* const kCannotRead;
extern const char* const kEndOfFile;
extern const char* const kWrongRecord;
extern const char* const kWrongBlockType;
extern const char* const kWrongText;
extern const char* const kWrongCoordinate;
extern const char* const kTooDeep;
extern const char* const kTooManyLinks;
extern const char* const kWrongLength;
extern const char* const kWrongStep;
}  // namespace LoadRefusal

// "无法打开 'PATH': WHY", the one way a network file that is not opened is
// reported, by the desktop program and the headless simulator alike.
FileResult CannotOpen(const std::string& sPath, const std::string& sWhy);

// Reads the whole regular file at pPath, of at most nMaxBytes; otherwise
// CannotOpen with the reason.
FileResult ReadWholeFile(const char* pPath, std::size_t nMaxBytes, std::string& sBytes);
