/*
 * Turns the open network into C source, asks where to save it, writes it, and where a C compiler
 * is present and the user agrees, compiles it into a program beside the source. Translation runs
 * before any dialog, so a network that cannot be written as C asks nothing. Failures of
 * translation and compilation become rows in the frame's message list, and the status bar always
 * reports the outcome except when the user cancels or the file cannot be written.
 */
#include "windows/CodeGeneration.h"

#include <filesystem>
#include <sstream>

#include "native/NativeLibrary.h"
#include "native/NetworkTranslator.h"
#include "platform/Dialogs.h"
#include "windows/FileErrorBox.h"
#include "windows/FrameServices.h"

namespace {

// File-dialog filter pairs of description and pattern, each ended by a NUL; the literal's own
// terminator supplies the second NUL that ends the list.
const char kCFilter[] = "C Source(*.c)\0*.c\0";
const char kCaption[] = "生成代码";
// Names the model in the file's first comment when it has no file.
const char kUnsavedOrigin[] = "unsaved network";

// For "/work/motor.mdl" this proposes "/work/motor.c"; a network never saved gets the bare name
// "network.c".
std::string ProposedPath(const std::string& sModelPath)
{
    if (sModelPath.empty()) return "network.c";
    return std::filesystem::path(sModelPath).replace_extension(".c").string();
}

// The program is the C file's name without its extension.
std::string ProgramPath(const std::string& sSource)
{
    // replace_extension() with no argument strips the extension: "/out/net.c" gives "/out/net".
    const std::string sProgram = std::filesystem::path(sSource).replace_extension().string();
    // A chosen name without an extension, such as "/out/net", strips to itself, and the program
    // would overwrite the source, so ".out" is added: "/out/net.out".
    return sProgram == sSource ? sProgram + ".out" : sProgram;
}

void AddMessage(FrameServices& frame, const std::string& sText)
{
    // Passes no file name and zeros for line and column, so the row refers to no place in a
    // source.
    frame.AddMessage("", 0, 0, sText.c_str(), MessagePlace());
}

// The compiler's complaints, a row for each line.
void AddLines(FrameServices& frame, const std::string& sText)
{
    // Splits on newlines; blank lines are skipped, so empty compiler output adds no rows.
    std::istringstream lines(sText);
    for (std::string sLine; std::getline(lines, sLine);)
        if (!sLine.empty()) AddMessage(frame, sLine);
}

bool AskToBuild(FrameServices& frame, const std::string& sSource, const std::string& sProgram)
{
    const std::string sText = "已写入 " + sSource + "\n要用 C 编译器生成程序 " + sProgram + " 吗?";
    return MessageBox(frame.FrameWindow(), sText.c_str(), kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void BuildProgram(FrameServices& frame, const std::string& sSource, const std::string& sProgram)
{
    std::string sComplaints, sWhy;
    // Whatever complaint text comes back is listed whether or not the build succeeded, so warnings
    // show even after a good build.
    const bool bBuilt = NativeLibrary::CompileProgram(sSource, sProgram, sComplaints, sWhy);
    AddLines(frame, sComplaints);
    if (bBuilt) {
        frame.ShowStatus("Generated " + sSource + " and built " + sProgram);
        return;
    }
    AddMessage(frame, "Not built: " + sWhy);
    frame.ShowStatus("Generated " + sSource + "; the program was not built (see the messages)");
}

}  // namespace

void GenerateCode(FrameServices& frame, const CModelDoc& doc, const std::string& sModelPath)
{
    NetworkTranslator translator;
    std::string sSource, sWhy;
    // The file's first comment names its origin: the model path, or kUnsavedOrigin for a network
    // never saved.
    if (!translator.Translate(doc, sModelPath.empty() ? kUnsavedOrigin : sModelPath, sSource, sWhy)) {
        AddMessage(frame, "Cannot write the network as C: " + sWhy);
        frame.ShowStatus("Not generated: " + sWhy);
        return;
    }
    std::string sPath = ProposedPath(sModelPath);
    // sPath goes in as the proposal and comes back as the chosen path; cancelling returns with the
    // status bar untouched.
    if (!AskFilePath(true, frame.FrameWindow(), kCFilter, ".c", OFN_PATHMUSTEXIST, sPath)) return;
    // The write reports its own failure, so nothing more is said here.
    if (!ReplaceFileOrSay(frame.FrameWindow(), sPath, sSource)) return;
    const std::string sProgram = ProgramPath(sPath);
    // Short-circuits: without a compiler the user is not asked, and on either that or a "No" the
    // status only reports the source.
    if (NativeLibrary::CompilerPresent() && AskToBuild(frame, sPath, sProgram))
        BuildProgram(frame, sPath, sProgram);
    else
        frame.ShowStatus("Generated " + sPath);
}
