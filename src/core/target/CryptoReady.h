#pragma once

// Starts libsodium once for the whole program; false when it cannot start,
// and then no key or nonce may be made.
bool CryptoReady();
