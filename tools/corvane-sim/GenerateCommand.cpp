// corvane-sim generate MODEL.crv [-o FILE.c]: the network as one C file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Commands.h"
#include "CsvFile.h"
#include "model/CModelDoc.h"
#include "native/NetworkTranslator.h"
#include "Network.h"

namespace {

int GenerateUsage()
{
    std::fprintf(stderr, "usage: corvane-sim generate MODEL.crv [-o FILE.c]\n");
    return kExitUsage;
}

}  // namespace

bool TranslateModel(CModelDoc& doc, const char* pFile, NetworkTranslator& translator, std::string& sSource)
{
    std::string sWhy;
    if (translator.Translate(doc, pFile, sSource, sWhy)) return true;
    std::fprintf(stderr, "corvane-sim: cannot write '%s' as C: %s\n", pFile, sWhy.c_str());
    return false;
}

int RunGenerateCommand(int argc, char** argv)
{
    const char* pOut = "-";
    // argv[0] is the model; only "MODEL" or "MODEL -o FILE" is accepted, so an -o with no file is
    // a usage error.
    if (argc == 3 && std::strcmp(argv[1], "-o") == 0) pOut = argv[2];
    else if (argc != 1) return GenerateUsage();
    CModelDoc doc;
    if (!LoadNetwork(argv[0], doc)) return kExitLoadError;
    if (!CompileAndCheck(doc)) return kExitCompileError;
    NetworkTranslator translator;
    std::string sSource;
    if (!TranslateModel(doc, argv[0], translator, sSource)) return kExitNativeError;
    // The final newline is dropped because WriteLine adds one back.
    if (!sSource.empty() && sSource.back() == '\n') sSource.pop_back();
    CsvFile file;
    if (file.Open(pOut) && file.WriteLine(sSource) && file.Commit()) return kExitOk;
    // WriteLine fills no Why(), so after a failed write CannotWrite falls back to errno's text.
    return CannotWrite("generate", pOut, errno, file.Why());
}
