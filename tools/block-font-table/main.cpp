// Writes the table of advance widths the layout pass measures block text
// with, taken from the font files the canvas draws that text in:
//   block-font-table OUT.cpp REGULAR.ttf BOLD.ttf CJK.ttc
// The output depends on nothing but the three files, so a build writes the
// same table every time.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace {

// The canvas draws block text at 10 points, 13 pixels at 96 dpi.
constexpr FT_UInt kPixels = 13;

// The Chinese, Japanese and Korean ranges the canvas draws with the CJK face
// where the Latin face has no glyph.
constexpr std::pair<FT_ULong, FT_ULong> kCjkRanges[] = {
    {0x2E80, 0x2FDF}, {0x3000, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFFEF},
};

// Format characters the canvas's text layout draws nothing for: the soft
// hyphen, zero-width spaces and joiners, direction marks and the byte order
// mark.
constexpr std::pair<FT_ULong, FT_ULong> kInvisibleRanges[] = {
    {0x00AD, 0x00AD}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0xFEFF, 0xFEFF},
};

// Code point to advance, in 1/64 pixel.
using Advances = std::map<FT_ULong, long>;

struct Face {
    FT_Face pFace = nullptr;
    std::string sFile;
};

bool Open(FT_Library library, const char* pPath, Face& face)
{
    face.sFile = pPath;
    face.sFile = face.sFile.substr(face.sFile.find_last_of('/') + 1);
    if (FT_New_Face(library, pPath, 0, &face.pFace) != 0) {
        std::fprintf(stderr, "block-font-table: cannot read the font file %s\n", pPath);
        return false;
    }
    if (FT_Set_Pixel_Sizes(face.pFace, 0, kPixels) != 0) {
        std::fprintf(stderr, "block-font-table: %s has no size of %u pixels\n", pPath, kPixels);
        return false;
    }
    return true;
}

// The unhinted outline's advance, cut to 1/64 pixel the way the drawing layer
// lays text out; embedded bitmaps would give whole pixels instead.
bool AdvanceOf(const Face& face, FT_UInt nGlyph, long& nAdvance)
{
    if (FT_Load_Glyph(face.pFace, nGlyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        std::fprintf(stderr, "block-font-table: cannot load glyph %u of %s\n", nGlyph, face.sFile.c_str());
        return false;
    }
    nAdvance = face.pFace->glyph->linearHoriAdvance >> 10;
    return true;
}

// Every character of the face's character map from the space on.
bool AddLatin(const Face& face, Advances& advances)
{
    FT_UInt nGlyph = 0;
    for (FT_ULong c = FT_Get_First_Char(face.pFace, &nGlyph); nGlyph != 0;
         c = FT_Get_Next_Char(face.pFace, c, &nGlyph)) {
        if (c < 0x20) continue;
        if (!AdvanceOf(face, nGlyph, advances[c])) return false;
    }
    return true;
}

bool AddCjk(const Face& face, Advances& advances)
{
    for (const auto& range : kCjkRanges) {
        for (FT_ULong c = range.first; c <= range.second; c++) {
            const FT_UInt nGlyph = FT_Get_Char_Index(face.pFace, c);
            if (nGlyph == 0 || advances.count(c) != 0) continue;
            if (!AdvanceOf(face, nGlyph, advances[c])) return false;
        }
    }
    return true;
}

// A character the bold face lacks takes the regular face's advance, near
// what the canvas draws in its stead.
void AddMissingFrom(const Advances& regular, Advances& bold) { bold.insert(regular.begin(), regular.end()); }

void AddInvisible(Advances& advances)
{
    for (const auto& range : kInvisibleRanges)
        for (FT_ULong c = range.first; c <= range.second; c++) advances[c] = 0;
}

// Consecutive characters of one advance share a row.
void WriteRuns(std::ofstream& out, const char* pName, const Advances& advances)
{
    out << "\nconst AdvanceRun " << pName << "Runs[] = {\n";
    size_t nRuns = 0;
    for (auto it = advances.begin(); it != advances.end(); nRuns++) {
        auto last = it;
        for (auto next = std::next(it); next != advances.end() && next->first == last->first + 1 &&
                                        next->second == it->second;
             ++next)
            last = next;
        char sz[64];
        std::snprintf(sz, sizeof sz, "    {0x%04lX, 0x%04lX, %ld},\n", it->first, last->first, it->second);
        out << sz;
        it = std::next(last);
    }
    out << "};\nconst BlockFontTable " << pName << "{" << pName << "Runs, " << nRuns << "};\n";
}

bool Write(const char* pPath, const Face& regular, const Face& bold, const Face& cjk)
{
    Advances vRegular, vBold;
    long nMissing = 0;
    const FT_UInt nFullWidth = FT_Get_Char_Index(cjk.pFace, 0x4E00);
    if (nFullWidth == 0) {
        std::fprintf(stderr, "block-font-table: %s has no CJK ideographs\n", cjk.sFile.c_str());
        return false;
    }
    if (!AddLatin(regular, vRegular) || !AddLatin(bold, vBold) || !AdvanceOf(cjk, nFullWidth, nMissing))
        return false;
    AddMissingFrom(vRegular, vBold);
    AddInvisible(vRegular);
    AddInvisible(vBold);
    if (!AddCjk(cjk, vRegular) || !AddCjk(cjk, vBold)) return false;
    // Written beside the target and renamed, so a failed run leaves no half table.
    const std::string sPart = std::string(pPath) + ".part";
    std::ofstream out(sPart);
    out << "// Made by block-font-table from " << regular.sFile << ", " << bold.sFile << " and " << cjk.sFile
        << " at " << kPixels << " pixels; do not edit.\n#include \"model/BlockFontTable.h\"\n";
    WriteRuns(out, "kBlockFontRegular", vRegular);
    WriteRuns(out, "kBlockFontBold", vBold);
    out << "\nconst int32_t kBlockFontMissingAdvance = " << nMissing << ";\n";
    out.close();
    if (!out || std::rename(sPart.c_str(), pPath) != 0) {
        std::fprintf(stderr, "block-font-table: cannot write %s\n", pPath);
        std::remove(sPart.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: block-font-table OUT.cpp REGULAR.ttf BOLD.ttf CJK.ttc\n");
        return 2;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "block-font-table: FreeType does not start\n");
        return 1;
    }
    Face regular, bold, cjk;
    const bool bOk = Open(library, argv[2], regular) && Open(library, argv[3], bold) && Open(library, argv[4], cjk) &&
                     Write(argv[1], regular, bold, cjk);
    FT_Done_FreeType(library);
    return bOk ? 0 : 1;
}
