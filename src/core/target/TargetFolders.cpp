/*
 * Picks this user's target state folder from the environment, and the key file inside it.
 */
#include "target/TargetFolders.h"

#include <cstdlib>

std::string DefaultTargetStateFolder()
{
    // A relative XDG_STATE_HOME is ignored, as the base directory rules ask.
    const char* pState = std::getenv("XDG_STATE_HOME");
    if (pState != nullptr && pState[0] == '/') return std::string(pState) + "/corvane-target";
    const char* pHome = std::getenv("HOME");
    // HOME must be absolute too, or no folder is given.
    if (pHome != nullptr && pHome[0] == '/') return std::string(pHome) + "/.local/state/corvane-target";
    return std::string();
}

std::string DefaultTargetKeyFile()
{
    const std::string sFolder = DefaultTargetStateFolder();
    return sFolder.empty() ? sFolder : sFolder + "/key";
}
