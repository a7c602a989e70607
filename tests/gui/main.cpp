#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/DrawingStartup.h"
#include "app/resources/ResourceTables.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    DrawingStartup();
    RegisterResources();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
