// The windows a block opens in the main frame's document area.
#pragma once

// Points the core's block-window hooks at the editor, scope and subsystem
// view windows.
void InstallBlockWindowHooks();

class CModelDoc;

// The script editors open on function blocks of pDoc and of the networks
// nested in it: whether any holds text its block's script does not have, and
// putting every one's text into its block.
bool HasUnsavedScripts(const CModelDoc* pDoc);
void SaveScripts(CModelDoc* pDoc);
