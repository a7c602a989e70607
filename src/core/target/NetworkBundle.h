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
