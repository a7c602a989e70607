#pragma once

// The command identifiers the windows handle or send on: menu items of the
// canvas, the editor and the scope, and the function keys every window passes to the frame.
enum : unsigned {
    ID_NEW_FUNCTION = 40000,
    ID_NEW_SUBSYSTEM = 40001,
    ID_NEW_INPUT = 40002,
    ID_NEW_OUTPUT = 40003,
    ID_COMPILE = 40004,
    ID_GENERATE = 40005,
    ID_START = 40006,
    ID_OPEN_EDITOR = 40007,
    ID_LOAD_SUBSYSTEM = 40010,
    ID_SAVE_SUBSYSTEM = 40011,
    ID_DELETE_LINK_POINT = 40014,
    ID_NEW_COMMENT = 40015,
    ID_NEW_LINK = 40016,
    ID_EXTEND_LINK = 40017,
    ID_STOP = 40018,
    ID_OPEN_SCOPE = 40019,
    ID_FILE_SAVE = 40022,
    ID_EXIT = 40024,
    ID_CUT = 40025,
    ID_COPY = 40026,
    ID_PASTE = 40027,
    ID_DELETE = 40028,
    ID_EXPORT_DATA = 40036,
    ID_SAVE_IMAGE = 40037,
    ID_UNDO = 40040,
    ID_REDO = 40041,
};
