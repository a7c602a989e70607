#pragma once

#include <string>
#include <vector>

// Generated C compiled into a shared object with the system's C compiler,
// and loaded into this process.
class NativeLibrary {
public:
    NativeLibrary() = default;
    ~NativeLibrary();

    NativeLibrary(const NativeLibrary&) = delete;
    NativeLibrary& operator=(const NativeLibrary&) = delete;

    // The compiler's command: $CC split at blanks, or cc.
    static std::vector<std::string> CompilerCommand();
    // Whether the compiler's program is found on the PATH (or at its path).
    static bool CompilerPresent();
    // The whole command that compiles vSources into sLibrary, IEEE flags included.
    static std::vector<std::string> BuildCommand(const std::vector<std::string>& vSources, const std::string& sLibrary);
    // The command that builds a generated file into the program its first
    // comment describes: the same flags, with the file's own main.
    static std::vector<std::string> ProgramCommand(const std::string& sSource, const std::string& sProgram);

    // Compiles the C files into the shared object sOutput, the compiler in a
    // process group of its own. Its complaints go to stderr. False with the
    // reason in sWhy, and nothing left at sOutput.
    static bool Compile(const std::vector<std::string>& vSources, const std::string& sOutput, std::string& sWhy);
    // Builds the program sProgram from the generated file sSource, as
    // Compile does, with the compiler's complaints in sComplaints instead of
    // on stderr.
    static bool CompileProgram(const std::string& sSource, const std::string& sProgram, std::string& sComplaints,
                               std::string& sWhy);
    // Kills every process of a compile under way and removes its output,
    // for a process that ends right after it: a compile under way, or one
    // started later, never returns. Safe from another thread and from a
    // signal handler.
    static void StopCompiling();

    // Loads the shared object; false with the loader's reason in sWhy.
    bool Load(const std::string& sLibrary, std::string& sWhy);
    // Loads the shared object open at the descriptor: the file that was
    // checked, whatever its name points to by now.
    bool LoadOpen(int nFile, std::string& sWhy);
    // The address of a symbol of the library loaded, or null.
    void* Symbol(const std::string& sName) const;

private:
    void* m_hLibrary = nullptr;
};
