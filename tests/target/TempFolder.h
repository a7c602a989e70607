#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh folder under the system's temporary one, removed with its content.
class TempFolder {
public:
    TempFolder()
    {
        std::string sTemplate = (std::filesystem::temp_directory_path() / "corvane-target-XXXXXX").string();
        if (mkdtemp(sTemplate.data()) != nullptr) m_sPath = sTemplate;
    }
    ~TempFolder()
    {
        if (!m_sPath.empty()) std::filesystem::remove_all(m_sPath);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_sPath; }

private:
    std::string m_sPath;
};
