// The open network as the C file corvane-sim generate writes, and the
// program built from it.
#pragma once

#include <string>

class CModelDoc;
class FrameServices;

// For a network that compiled and passed its checks: asks where to save its
// C file, proposing MODEL.c beside the model file sModelPath (empty for a
// network never saved), writes it, and where a C compiler is found offers to
// build the program too. What goes wrong goes to the message window or a
// message box; the status bar says what was made.
void GenerateCode(FrameServices& frame, const CModelDoc& doc, const std::string& sModelPath);
