#include "recordset_server/ServerMain.h"

int main(int argc, char **argv)
{
    return halyard::ServerMain(argc, argv);
}
