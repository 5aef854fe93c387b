#pragma once
// Full-screen ads of one kind closed during play, and their open time.
struct AdStats {
    int count = 0;
    double seconds = 0;
};
