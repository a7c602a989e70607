// Loads arbitrary bytes as a model file; what loads is compiled, connected
// and checked the way opening a file does.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "Graphics/CModelDoc.h"
#include "StdAfx.h"

namespace {

void IgnoreMessage(const char*, unsigned, unsigned, const char*) {}
void IgnoreBox(const char*, const char*, unsigned) {}
void IgnoreClear() {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    g_hooks = CoreHooks{IgnoreMessage, IgnoreBox, IgnoreClear};
    std::istringstream file(std::string(reinterpret_cast<const char*>(pData), nSize));
    CModelDoc doc;
    if (doc.Load(&file)) {
        doc.Compile();
        doc.Update();
        doc.Check();
    }
    return 0;
}
