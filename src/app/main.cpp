/*
 * Hands the command line to the shell and returns its exit code.
 */
#include "app/Shell.h"

int main(int argc, char** argv)
{
    return kv::runShell(argc, argv);
}
