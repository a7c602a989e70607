#include "app/CModelApp.h"
#include "platform/CommandLine.h"

int main(int argc, char** argv)
{
    InitWindowSystem(argc, argv);
    return theApp.Run();
}
