#pragma once

// The bytes the program holds through operator new at this moment. A
// benchmark that links support/LiveBytes.cpp counts every allocation, so it
// can tell what a structure holds: the difference before and after.
long long LiveBytes();
