#pragma once

#include <string>

// Where a target of this user keeps its state: $XDG_STATE_HOME/corvane-target,
// or ~/.local/state/corvane-target when XDG_STATE_HOME is unset or not
// absolute; empty when neither it nor HOME gives a folder.
std::string DefaultTargetStateFolder();

// The key file such a target makes, which its local clients use by default;
// empty when there is no state folder.
std::string DefaultTargetKeyFile();
