// The windows a block opens in the main frame's document area.
#pragma once

class CBlockUnit;
class CModelDoc;

// Points the core's block-window hooks at the editor, scope and subsystem
// view windows.
void InstallBlockWindowHooks();

// A function block's script editor or a subsystem's view, and any block's
// scope: raised when open, opened otherwise. Other blocks open no editor.
void OpenBlockEditor(CBlockUnit* pBlock);
void OpenBlockScope(CBlockUnit* pBlock);
// Closes every window open on pBlock.
void CloseBlockWindows(CBlockUnit* pBlock);

// The script editors open on function blocks of pDoc and of the networks
// nested in it: whether any holds text its block's script does not have, and
// putting every one's text into its block.
bool HasUnsavedScripts(const CModelDoc* pDoc);
void SaveScripts(CModelDoc* pDoc);
// Before pBlock goes (deleted or cut): asks for each editor on it, or on a
// block nested in it, whose text the script lacks whether to keep that text
// in the block. False when the user goes back.
bool AskToKeepScripts(CBlockUnit* pBlock);
