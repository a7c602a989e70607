#include "platform/CommandLine.h"
#include "app/CModelApp.h"

int main(int argc, char** argv)
{
    InitWindowSystem(argc, argv);
    return theApp.Run();
}
