#include "CModelApp.h"
#include "Platform/CommandLine.h"

int main(int argc, char** argv)
{
    InitWindowSystem(argc, argv);
    return theApp.Run();
}
