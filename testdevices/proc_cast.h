// proc_cast.h - converting an export's address to and from its real function type.
#ifndef TESTDEVICES_PROC_CAST_H
#define TESTDEVICES_PROC_CAST_H

// Through void (*)(void), the one function type the compiler accepts as a
// stand-in for any other without a warning.
template <class To, class From> To ProcCast(From address) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)(void)>(address));
}

#endif  // TESTDEVICES_PROC_CAST_H
