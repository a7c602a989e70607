#pragma once

class ScriptHost;

// Warns, at the place of its first use in each routine, about every name the
// module body or a function reads, assigns or calls that nothing of the
// script can provide: no port or global (TIME and DTIME among them), no local
// declared anywhere in the same routine, no parameter or result of the
// function, no function of the script and no built-in. Such a name fails
// only when its statement runs, so it is a warning and the script still
// compiles. Call it once the host knows every declaration, includes too.
void WarnUndeclaredNames(ScriptHost& host);
