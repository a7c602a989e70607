#include "target/NetworkBundle.h"

#include <cstring>
#include <memory>
#include <set>
#include <sstream>

#include "model/BlockPath.h"
#include "model/CModelDoc.h"
#include "model/CheckReport.h"
#include "model/CoreHooks.h"
#include "model/FileResult.h"
#include "script/IncludeSearch.h"
#include "script/IncludeSource.h"

namespace {

const IncludedText* FindText(const std::vector<IncludedText>& vTexts, const char* pName)
{
    for (const IncludedText& text : vTexts)
        if (text.sName == pName) return &text;
    return nullptr;
}

// A text at hand answered as a read of its file would be.
FileRead ReadText(const IncludedText& text, std::size_t nMaxBytes, std::string& sText)
{
    if (text.sText.size() > nMaxBytes) return FileRead::kTooLarge;
    sText = text.sText;
    return FileRead::kRead;
}

// The folder search as a run does it, keeping each text the first time its
// name is read and answering that name from it afterwards, so the bundle
// holds exactly what was compiled even if a file changes meanwhile.
class KeptIncludes final : public IncludeSource {
public:
    explicit KeptIncludes(const std::string& sModelFolder) : m_vFolders(IncludeFolders(ExecutableDir(), sModelFolder))
    {
    }

    FileRead Read(const char* pName, std::size_t nMaxBytes, std::string& sText, std::string& sPath) override
    {
        if (const IncludedText* pKept = FindText(m_vKept, pName)) {
            sPath = m_vPaths[static_cast<size_t>(pKept - m_vKept.data())];
            return ReadText(*pKept, nMaxBytes, sText);
        }
        const FileRead result = ReadFromFirstFolder(m_vFolders, pName, nMaxBytes, sText, sPath);
        if (result == FileRead::kRead) {
            m_vKept.push_back(IncludedText{pName, sText});
            m_vPaths.push_back(sPath);
        }
        return result;
    }

    const std::vector<IncludedText>& Kept() const { return m_vKept; }

private:
    std::vector<std::string> m_vFolders;
    std::vector<IncludedText> m_vKept;
    std::vector<std::string> m_vPaths;  // where each kept text was found
};

// The texts that came with a network, and nothing else: a name not among
// them is a file that cannot be opened, whatever the disk holds.
class BundledIncludes final : public IncludeSource {
public:
    explicit BundledIncludes(std::vector<IncludedText> vTexts) : m_vTexts(std::move(vTexts)) {}

    FileRead Read(const char* pName, std::size_t nMaxBytes, std::string& sText, std::string& sPath) override
    {
        sPath = pName;
        const IncludedText* pText = FindText(m_vTexts, pName);
        return pText != nullptr ? ReadText(*pText, nMaxBytes, sText) : FileRead::kCannotOpen;
    }

private:
    std::vector<IncludedText> m_vTexts;
};

// Which text a name means must not depend on which of two comes first.
const std::string* RepeatedName(const std::vector<IncludedText>& vTexts)
{
    std::set<std::string> sNames;
    for (const IncludedText& text : vTexts)
        if (!sNames.insert(text.sName).second) return &text.sName;
    return nullptr;
}

// The compiler's hooks carry no context: what one prepare says is kept here,
// so two threads never prepare at once.
std::string s_sFirstError;
std::set<const CBlockUnit*> s_sTalked;

void KeepCompileMessage(const CBlockUnit& block, unsigned nLine, unsigned nColumn, const char* pText)
{
    if (std::strncmp(pText, "Warning:", 8) == 0) return;
    s_sTalked.insert(&block);
    if (!s_sFirstError.empty()) return;
    std::string sText(pText);
    if (!sText.empty() && sText.back() == '\n') sText.pop_back();
    s_sFirstError = BlockPath(block) + ":" + std::to_string(nLine) + ":" + std::to_string(nColumn) + ": " + sText;
}

// What a failed check refuses without a compile message, the first of it.
std::string FirstSilentFailure(const CModelDoc& doc)
{
    const std::vector<CheckFailure> vFailures = SilentCheckFailures(doc, s_sTalked);
    if (vFailures.empty()) return "the network does not check";
    const CheckFailure& failure = vFailures.front();
    return failure.sWhere.empty() ? failure.sText : failure.sWhere + ": " + failure.sText;
}

// Compile, update and check as a run prepares them; the first reason a
// failure gives.
bool Prepare(CModelDoc& doc, std::string& sWhy)
{
    s_sFirstError.clear();
    s_sTalked.clear();
    auto pPassOn = g_hooks.AddBlockMessage;
    g_hooks.AddBlockMessage = KeepCompileMessage;
    const bool bOk = doc.Prepare() == CModelDoc::Failed::kNone;
    g_hooks.AddBlockMessage = pPassOn;
    if (!bOk) sWhy = s_sFirstError.empty() ? FirstSilentFailure(doc) : s_sFirstError;
    return bOk;
}

bool LoadModel(const std::string& sBytes, CModelDoc& doc, std::string& sWhy)
{
    if (sBytes.size() > CModelDoc::kMaxFileBytes) {
        sWhy = "the model is larger than " + std::to_string(CModelDoc::kMaxFileBytes >> 20) + " MiB";
        return false;
    }
    std::istringstream file(sBytes);
    const FileResult loaded = doc.Load(&file);
    sWhy = loaded.sWhy;
    return loaded.Ok();
}

// Prepares doc, loaded from sBytes, with its includes found from
// sModelFolder, and bundles what it compiled from.
bool BundleLoaded(CModelDoc& doc, std::string sBytes, const std::string& sModelFolder, NetworkBundle& bundle,
                  std::string& sWhy)
{
    auto pKept = std::make_shared<KeptIncludes>(sModelFolder);
    doc.SetIncludes(pKept);
    if (!Prepare(doc, sWhy)) return false;
    bundle.sModel = std::move(sBytes);
    bundle.vIncludes = pKept->Kept();
    return true;
}

std::string FolderOf(const std::string& sPath)
{
    const size_t nSlash = sPath.rfind('/');
    if (nSlash == std::string::npos) return ".";
    return nSlash == 0 ? "/" : sPath.substr(0, nSlash);
}

}  // namespace

bool ReadBundle(const std::string& sModelPath, NetworkBundle& bundle, std::string& sWhy)
{
    std::string sBytes;
    const FileResult read = ReadWholeFile(sModelPath.c_str(), CModelDoc::kMaxFileBytes, sBytes);
    if (!read.Ok()) {
        sWhy = read.sWhy;
        return false;
    }
    CModelDoc doc;
    if (!LoadModel(sBytes, doc, sWhy)) {
        sWhy = CannotOpen(sModelPath, sWhy).sWhy;
        return false;
    }
    if (BundleLoaded(doc, std::move(sBytes), FolderOf(sModelPath), bundle, sWhy)) return true;
    sWhy = "'" + sModelPath + "': " + sWhy;
    return false;
}

bool ReadBundle(const CModelDoc& doc, const std::string& sModelFolder, NetworkBundle& bundle, std::string& sWhy)
{
    std::ostringstream content;
    if (!doc.Save(&content)) {
        sWhy = "the network cannot be saved as a model file";
        return false;
    }
    CModelDoc copy;
    return LoadModel(content.str(), copy, sWhy) && BundleLoaded(copy, content.str(), sModelFolder, bundle, sWhy);
}

bool LoadBundle(const NetworkBundle& bundle, CModelDoc& doc, std::string& sWhy)
{
    if (const std::string* pName = RepeatedName(bundle.vIncludes)) {
        sWhy = "the network carries include file '" + *pName + "' twice";
        return false;
    }
    if (!LoadModel(bundle.sModel, doc, sWhy)) return false;
    doc.SetIncludes(std::make_shared<BundledIncludes>(bundle.vIncludes));
    return Prepare(doc, sWhy);
}
