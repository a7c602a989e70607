// Application base: registers the window class and runs the message loop.
#pragma once

class CApp {
public:
    CApp();
    virtual ~CApp();

    // OnInit, the message loop until the quit message, OnExit; returns the
    // quit message's exit code.
    int Run();
    virtual void OnInit();
    virtual void OnExit();
};
