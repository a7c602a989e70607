/*
 * Registers the compiled-in images and the menu, dialog and raw resource tables.
 */
#include "app/resources/ResourceTables.h"

#include <QtGlobal>

void RegisterResources()
{
    Q_INIT_RESOURCE(images);
    SetResourceTables(&MenuTable(), &DialogTable(), &RawTable());
}
