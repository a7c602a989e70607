// The canvas's clipboard: a cut or copied block kept whole, with the network
// nested in it, in the file form, so that every paste makes a copy of its own.
#pragma once

#include <cstddef>
#include <string>

#include "model/FileResult.h"

class CBlockUnit;
class CModelDoc;

class BlockClipboard {
public:
    // Keeps block under the name "Copy of NAME". The block stays where it
    // is, so the first paste already lands a grid step off it.
    void Copy(const CBlockUnit& block);
    // Keeps block with its name, before it leaves its document: the first
    // paste lands where it was.
    void Cut(const CBlockUnit& block);
    void Clear();
    bool IsEmpty() const { return m_sBytes.empty(); }

    // Adds a new copy of the kept block to doc as its current block,
    // compiled and laid out, each copy a grid step further right and down
    // than the one before. Refused, saying why, when doc would then nest
    // subsystems deeper or hold more links than a file may.
    FileResult PasteInto(CModelDoc& doc);

private:
    void Keep(const CBlockUnit& block, const std::string& sName, int nFirstOffset);
    FileResult WhyNotInto(const CModelDoc& doc) const;

    std::string m_sBytes;
    std::string m_sName;
    int m_nNesting = 0;  // levels of subsystems in the kept block, itself included
    std::size_t m_nLinks = 0;
    int m_nNextOffset = 0;  // in grid steps
};
