#pragma once

// Shows the hourglass while it lives; restores the cursor on every path out of the scope.
// Does nothing in programs without a screen.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool active_ = false;
};
