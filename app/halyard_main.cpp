#include "platform/ado/NumericLocale.h"
#include "recordset_server/ServerMain.h"

#include <QCoreApplication>

namespace {

// Runs as the server's application object is made, after Qt has taken the
// process locale from the environment.
void numbersInTheCLocale()
{
    ado::UseCNumericLocale();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(numbersInTheCLocale)

int main(int argc, char **argv)
{
    return halyard::ServerMain(argc, argv);
}
