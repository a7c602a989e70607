/*
 * Turns the loader's refusal text, the file's bytes and the stop offset into one sentence,
 * choosing the sentence by comparing the error with the LoadRefusal constants. For a bad length or
 * step it reads the stored double back out of the bytes to show its value.
 */
#include "LoadFailure.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/CModelDoc.h"
#include "model/FileResult.h"
#include "model/NumberText.h"

namespace {

// The loader's coordinate limit as a power of two and in digits.
std::string CoordinateLimit()
{
    const int32_t nLimit = CModelDoc::kMaxCoordinate;
    // ilogb gives the power of two, so the limit prints as +-2^k followed by its digits.
    return "+-2^" + std::to_string(std::ilogb(nLimit)) + " (" + std::to_string(nLimit) + ")";
}

// Where a document header ends: the simulation length and the step time are
// its doubles at these distances before its end.
const std::size_t kLengthBeforeEnd = 32;
const std::size_t kStepBeforeEnd = 24;

std::string At(std::size_t nByte) { return " at byte " + std::to_string(nByte); }

std::string StoredSeconds(const char* pWhat, const std::string& sBytes, std::size_t nStop, std::size_t nBack)
{
    // Returns empty when the eight bytes would start before byte 0 or run past the end.
    if (nStop < nBack || nStop - nBack + 8 > sBytes.size()) return "";
    uint64_t nBits = 0;
    // Bytes are assembled from last to first, so the double is read little-endian on any host;
    // with nStop 100 and nBack 32, bytes 68 to 75 form it.
    for (int i = 7; i >= 0; i--) nBits = nBits << 8 | static_cast<unsigned char>(sBytes[nStop - nBack + i]);
    double dValue;
    std::memcpy(&dValue, &nBits, sizeof dValue);
    std::string sLine = std::string("the stored ") + pWhat + " is ";
    AppendShortest(sLine, dValue);
    return sLine + At(nStop - nBack) + "; it must be a finite number of seconds, zero or more";
}

}  // namespace

std::string ExplainLoadFailure(const std::string& sError, const std::string& sBytes, std::size_t nStop)
{
    if (sBytes.empty()) return "the file is empty";
    if (sError == LoadRefusal::kWrongFormat)
        return nStop <= 6 ? "the file does not begin with the signature of a model file"
                          : "a nested document lacks the signature of a model file" + At(nStop);
    if (sError == LoadRefusal::kEndOfFile)
        return "the file ends" + At(sBytes.size()) + " inside a record: it is damaged or cut short";
    if (sError == LoadRefusal::kTooDeep) {
        const std::string sLimit = std::to_string(CModelDoc::kMaxNesting);
        return "subsystems nest deeper than the limit of " + sLimit + " levels" + At(nStop);
    }
    if (sError == LoadRefusal::kWrongCoordinate)
        return "a coordinate lies beyond " + CoordinateLimit() + " in the record ending" + At(nStop);
    if (sError == LoadRefusal::kWrongLength)
        return StoredSeconds("simulation length", sBytes, nStop, kLengthBeforeEnd);
    if (sError == LoadRefusal::kWrongStep) return StoredSeconds("step time", sBytes, nStop, kStepBeforeEnd);
    if (sError == LoadRefusal::kWrongVersion) return "";
    return "reading stopped" + At(nStop) + " of " + std::to_string(sBytes.size());
}
