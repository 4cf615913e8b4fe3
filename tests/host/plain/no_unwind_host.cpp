// The C host compiled as C++, without unwind tables: no unwinder can walk its frames.
#include "plain_host.c"
