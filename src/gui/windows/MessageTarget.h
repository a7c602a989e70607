// Where a double-click on a message row leads.
#pragma once

struct Message;
class FrameServices;

// A message with a line opens its function block's script editor with the
// caret at that line and column; one without, the canvas holding its block
// or link with that alone selected, a subsystem's view opened for it. Found
// again in the network shown now; when it is gone, the status bar says so.
void GoToMessage(const Message& message, FrameServices& frame);
