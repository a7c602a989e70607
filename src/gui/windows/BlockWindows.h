// The windows a block opens in the main frame's document area.
#pragma once

// Points the core's block-window hooks at the editor, scope and subsystem
// view windows.
void InstallBlockWindowHooks();
