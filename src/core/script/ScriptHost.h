#pragma once

#include <cstddef>
#include <string>

#include "script/RegularFile.h"

struct stmt;

// What a script asks of the program it is compiled into and run by: the
// scanner, parser, code generator and machine reach the outside only
// through it. Whether a run should stop is not asked here: the machine
// checks that at every loop and call, so it reads the run flags
// (script/RunFlag.h) inline instead of through a virtual call.
class ScriptHost {
public:
    // Declarations while a script is parsed. A name is taken when a port or
    // global of that name exists.
    virtual bool NameTaken(const char* pName) const = 0;
    virtual void AddModuleInput(const char* pName) = 0;
    virtual void AddModuleOutput(const char* pName) = 0;
    virtual void AddGlobal(const char* pName) = 0;
    // False when no port or global has that name.
    virtual bool SetPortColor(const char* pName, int nColor) = 0;
    // Takes the body over; false when the module body is already defined.
    virtual bool SetModule(const char* pName, stmt* pBody) = 0;
    // Takes the definition over; the first of two functions of one name is found.
    virtual void SetFunction(const char* pName, stmt* pDefinition) = 0;
    virtual const stmt* GetFunction(const char* pName) const = 0;

    // What code is generated from, once parsing is done.
    virtual const stmt* ModuleBody() const = 0;
    virtual size_t FunctionCount() const = 0;
    // The definition statement of function nIndex, as SetFunction took it.
    virtual const stmt* FunctionDefinition(size_t nIndex) const = 0;
    // The index of the function of that interned name, or -1.
    virtual int FindFunction(int nSym) const = 0;
    // The value cell of the port or global of that interned name, or null;
    // generated code reads and writes it in place.
    virtual double* FindCell(int nSym) const = 0;

    // The folder of the model file the script belongs to, where includes are
    // also looked for; empty when the script comes from no file.
    virtual std::string ModelFolder() const { return std::string(); }
    // Told of every include file read, by its name in the script and the
    // path it was found at, so a host can say which copy a script got.
    virtual void IncludeRead(const char* /*pName*/, const char* /*pPath*/) {}
    // Reads include pName of at most nMaxBytes; sPath is where it was found
    // or, when it was not, the place tried last. The first of the folders
    // IncludeFolders names that holds it, unless the host says otherwise.
    virtual FileRead ReadInclude(const char* pName, std::size_t nMaxBytes, std::string& sText, std::string& sPath);

    // A compiler or run-time message.
    virtual void Message(unsigned nLine, unsigned nColumn, const char* pText) = 0;
    // Message of the printf-style text, cut to 255 characters.
    void FormattedMessage(unsigned nLine, unsigned nColumn, const char* pFormat, ...)
        __attribute__((format(printf, 4, 5)));

protected:
    ~ScriptHost() = default;
};
