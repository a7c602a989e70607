// Everything the program's windows use of the window system.
#pragma once

#include "Platform/CommandLine.h"
#include "Platform/Controls.h"
#include "Platform/Dialogs.h"
#include "Platform/Mdi.h"
#include "Platform/Menus.h"
#include "Platform/Resources.h"
#include "Platform/Window.h"
