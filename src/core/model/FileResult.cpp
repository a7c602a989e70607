/*
 * Holds the loader's refusal words and builds the one CannotOpen message. ReadWholeFile reads
 * through ReadRegularFile and turns any failure into CannotOpen with a reason: the program's own
 * words for a non-regular file, a too large file, a missing file or a denied read, and strerror
 * for any other errno.
 */
#include "model/FileResult.h"

#include <cerrno>
#include <cstring>

#include "model/CModelDoc.h"
#include "script/RegularFile.h"

namespace LoadRefusal {
const char* const kWrongFormat = "Wrong file format";
const char* const kWrongVersion = "File version not match !";
const char* const kCannotRead = "读取文件出错";
const char* const kEndOfFile = "文件意外结束";
const char* const kWrongRecord = "文件中有错误的记录";
const char* const kWrongBlockType = "文件中有错误的模块类型";
const char* const kWrongText = "文件中有错误的文本";
const char* const kWrongCoordinate = "文件中的坐标超出范围";
const char* const kTooDeep = "文件中的子系统嵌套过深";
const char* const kTooManyLinks = "文件中的连线超过 20000 条";
const char* const kWrongLength = "文件中的仿真时长无效";
const char* const kWrongStep = "文件中的步进时长无效";
}  // namespace LoadRefusal

// Ties the number written in kTooManyLinks to CModelDoc::kMaxLinks; changing the limit fails the
// build until the message follows.
static_assert(CModelDoc::kMaxLinks == 20000, "LoadRefusal::kTooManyLinks names the limit");

namespace {

// The common reasons in the program's words; the system's for the rarer ones.
std::string WhyUnopened(int nError)
{
    switch (nError) {
    case ENOENT: return "文件不存在";
    case EACCES: return "没有读取权限";
    default: return std::strerror(nError);
    }
}

std::string WhyUnread(FileRead result, std::size_t nMaxBytes)
{
    switch (result) {
    case FileRead::kNotRegular: return "不是普通文件";
    // Shows whole MiB: a limit of 256 << 20 bytes reads as 256; a limit under 1 MiB would show 0.
    case FileRead::kTooLarge: return "大于 " + std::to_string(nMaxBytes >> 20) + " MiB";
    // Other results take the reason from errno as the failed read left it.
    default: return WhyUnopened(errno);
    }
}

}  // namespace

FileResult CannotOpen(const std::string& sPath, const std::string& sWhy)
{
    return {"无法打开 '" + sPath + "': " + sWhy};
}

FileResult ReadWholeFile(const char* pPath, std::size_t nMaxBytes, std::string& sBytes)
{
    const FileRead read = ReadRegularFile(pPath, nMaxBytes, sBytes);
    // kRead gives an empty sWhy, which Ok reads as success.
    if (read == FileRead::kRead) return {};
    return CannotOpen(pPath, WhyUnread(read, nMaxBytes));
}
