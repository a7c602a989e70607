/*
 * Looks up each function of a generated network's C API in a loaded library under one name prefix,
 * then creates a single instance that the member pointers drive. Create must succeed before any
 * other member is called. The destructor frees the instance only when creation reached it. Failure
 * joins the block, line, column and message that the library reports into one text.
 */
#include "native/NativeNetwork.h"

#include "native/NativeLibrary.h"

namespace {

template <typename Function>
bool Find(const NativeLibrary& library, const std::string& sName, Function& pFunction, std::string& sWhy)
{
    // A reason already in sWhy is kept, so when several names are missing only the first one that
    // failed is reported.
    pFunction = reinterpret_cast<Function>(library.Symbol(sName));
    if (pFunction == nullptr && sWhy.empty()) sWhy = "the library has no '" + sName + "'";
    return pFunction != nullptr;
}

}  // namespace

NativeNetwork::~NativeNetwork()
{
    if (m_pNet != nullptr) m_pDestroy(m_pNet);
}

bool NativeNetwork::Create(const NativeLibrary& library, const std::string& sPrefix, std::string& sWhy)
{
    sWhy.clear();
    corvane_net* (*pCreate)() = nullptr;
    bool bFound = Find(library, sPrefix + "create", pCreate, sWhy);
    // The call comes before "&& bFound" so that every lookup still runs after an earlier one
    // fails; with bFound first, short-circuiting would skip the rest.
    bFound = Find(library, sPrefix + "destroy", m_pDestroy, sWhy) && bFound;
    bFound = Find(library, sPrefix + "step", m_pStep, sWhy) && bFound;
    bFound = Find(library, sPrefix + "run", m_pRun, sWhy) && bFound;
    bFound = Find(library, sPrefix + "stop", m_pStop, sWhy) && bFound;
    bFound = Find(library, sPrefix + "time", m_pTime, sWhy) && bFound;
    bFound = Find(library, sPrefix + "stack_size", m_pStackSize, sWhy) && bFound;
    bFound = Find(library, sPrefix + "probe", m_pProbe, sWhy) && bFound;
    bFound = Find(library, sPrefix + "failed_block", m_pFailedBlock, sWhy) && bFound;
    bFound = Find(library, sPrefix + "failure", m_pFailure, sWhy) && bFound;
    bFound = Find(library, sPrefix + "failed_line", m_pFailedLine, sWhy) && bFound;
    bFound = Find(library, sPrefix + "failed_column", m_pFailedColumn, sWhy) && bFound;
    if (!bFound) return false;
    // The instance is created only after every lookup succeeds, so m_pDestroy is set whenever
    // m_pNet is non-null.
    m_pNet = pCreate();
    if (m_pNet == nullptr) sWhy = "no memory for the network";
    return m_pNet != nullptr;
}

std::string NativeNetwork::Failure() const
{
    const char* pBlock = m_pFailedBlock(m_pNet);
    // A null block means the network gave no reason, and the text is then empty; otherwise it
    // reads like "Sub/Gain:12:5: " followed by the message.
    if (pBlock == nullptr) return std::string();
    return std::string(pBlock) + ":" + std::to_string(m_pFailedLine(m_pNet)) + ":" +
           std::to_string(m_pFailedColumn(m_pNet)) + ": " + m_pFailure(m_pNet);
}
