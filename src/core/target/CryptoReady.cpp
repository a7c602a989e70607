#include "target/CryptoReady.h"

#include <sodium.h>

bool CryptoReady()
{
    // sodium_init is safe to call from many threads and again.
    return sodium_init() >= 0;
}
