// The program's entry point on Linux: the framework's start-up runs the application object.
#include "../CWinApp.h"

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
