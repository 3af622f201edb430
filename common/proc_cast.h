// proc_cast.h - converting an export's address to and from its real function type.
#ifndef COMMON_PROC_CAST_H
#define COMMON_PROC_CAST_H

// Through void (*)(void), the one function type the compiler accepts as a
// stand-in for any other without a warning.
template <class To, class From>
To ProcCast(From address)
{
    return reinterpret_cast<To>(reinterpret_cast<void (*)(void)>(address));
}

#endif  // COMMON_PROC_CAST_H
