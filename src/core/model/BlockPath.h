// Block paths, "Controller/PID.u" or "Stage#3.y": the subsystems holding a
// block from the root down, the block, then one of its variables. NAME#N is
// the N-th of the blocks of one document named NAME, in list order, and only
// where several share the name. A '/', '.', '#' or '\' inside a name takes a
// '\' before it: P\/Q/K.y is K inside the block named P/Q. Every variable has
// one path and is found by no other text, so the engine, compiled code and
// the messages of both name it alike.
#pragma once

#include <string>
#include <vector>

class CBlockUnit;
class CModelDoc;
class CVariable;

// The name as a path writes it.
std::string EscapedName(const std::string& sName);

// The part of a path each block of the document stands for, in list order.
std::vector<std::string> PathSegments(const CModelDoc& doc);

// "Sub/Deep#2": the parts of the subsystems holding the block, then its own.
std::string BlockPath(const CBlockUnit& block);

// "Sub/Deep:3:9: Error: ...": a block's message named by the block's path,
// with the place in its script when there is one, without a closing newline.
std::string BlockMessageText(const CBlockUnit& block, unsigned nLine, unsigned nColumn, const char* pText);

// The block of that path, as BlockPath writes it, in the document or below;
// null when there is none.
CBlockUnit* BlockAtPath(const CModelDoc& doc, const std::string& sPath);

// The variable of that path. Null, with the reason in sWhy, for any other
// text; the reason then shows the path of the variable it seems to mean, if
// any.
CVariable* VariableAtPath(const CModelDoc& doc, const std::string& sPath, std::string& sWhy);
