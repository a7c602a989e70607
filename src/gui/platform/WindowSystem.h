// Everything the program's windows use of the window system.
#pragma once

#include "platform/CommandLine.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Mdi.h"
#include "platform/Menus.h"
#include "platform/Placement.h"
#include "platform/Resources.h"
#include "platform/Window.h"
