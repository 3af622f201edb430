// The same host compiled as C++: the header's extern "C" block must give the
// same decorated names.
#include "sdk_check.c"
