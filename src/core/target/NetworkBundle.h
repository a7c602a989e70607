#pragma once

#include <string>
#include <vector>

// A file a network's scripts include, as the client read it: the name the
// script writes and the file's text.
struct IncludedText {
    std::string sName;
    std::string sText;
};

// A network as it travels to a target: the model file's bytes and the text of
// every file its scripts include, resolved on the client's side, so the
// target opens no file a network names.
struct NetworkBundle {
    std::string sModel;
    std::vector<IncludedText> vIncludes;
};

class CModelDoc;

// None of these runs in two threads at once: they set the process's compiler
// hooks while they prepare a network.

// The network in the model file at sModelPath as it travels: the file's bytes
// (as many as the loader takes at most) and every file its scripts include,
// found by the usual search from the model's folder, each once by the name
// the script writes. The network is loaded and compiled, updated and checked
// as a run prepares it; false with the first reason in sWhy when any of that
// fails.
bool ReadBundle(const std::string& sModelPath, NetworkBundle& bundle, std::string& sWhy);
// The same for a document held in memory, whose includes are looked for
// first in sModelFolder (empty: the document comes from no file).
bool ReadBundle(const CModelDoc& doc, const std::string& sModelFolder, NetworkBundle& bundle, std::string& sWhy);

// Loads the bundle's network into doc and prepares it as a run does, its
// includes answered from the bundle alone: no file a network names is
// opened, and an include the bundle lacks fails as a missing file does. A
// bundle carrying two texts of one name is refused.
// doc keeps the bundle's texts for later compiles. False with the reason in
// sWhy when the model is refused or does not compile or check.
bool LoadBundle(const NetworkBundle& bundle, CModelDoc& doc, std::string& sWhy);
