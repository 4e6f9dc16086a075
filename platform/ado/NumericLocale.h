#pragma once

namespace ado {

// Makes the process read and write numbers in the C locale. ODBC drivers
// format and parse numbers with the C library, under the process locale:
// under a desktop language that writes a decimal comma, a driver would send
// and read "2,250" where the database means 2.250. Qt sets the process locale
// from the environment when the application object is made; call this after
// that, in every process that loads a driver.
void UseCNumericLocale();

} // namespace ado
