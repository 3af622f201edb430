// kit_results.cpp - the names of the kit's result codes.
#include "rivudazu_testdevices.h"

const char *RTD_CALL RtdResultName(RTD_RESULT result)
{
    switch (result) {
    case RTD_OK:
        return "RTD_OK";
    case RTD_ERR_NOT_LOADED:
        return "RTD_ERR_NOT_LOADED";
    case RTD_ERR_ALREADY_INSTALLED:
        return "RTD_ERR_ALREADY_INSTALLED";
    case RTD_ERR_NOT_INSTALLED:
        return "RTD_ERR_NOT_INSTALLED";
    case RTD_ERR_NULL_POINTER:
        return "RTD_ERR_NULL_POINTER";
    case RTD_ERR_BUFFER_TOO_SMALL:
        return "RTD_ERR_BUFFER_TOO_SMALL";
    case RTD_ERR_OUT_OF_RANGE:
        return "RTD_ERR_OUT_OF_RANGE";
    case RTD_ERR_BIND_FAILED:
        return "RTD_ERR_BIND_FAILED";
    case RTD_ERR_REGISTRY:
        return "RTD_ERR_REGISTRY";
    case RTD_ERR_NOTHING_SAVED:
        return "RTD_ERR_NOTHING_SAVED";
    default:
        return "?";
    }
}
